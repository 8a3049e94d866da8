/*
 * Maps a highlighting capture name to a foreground style in two steps: a prefix scan yields a
 * class, and the class indexes a colour table whose row foreground_style resolves for the theme.
 * Both tables are positional and must follow the order of SyntaxClass, with Default last because
 * it has no prefix.
 */
#include "theme/syntax.hpp"

#include <array>

#include "theme/foreground_choice.hpp"
#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

using E = EverforestColors;
using S = PaletteSlot;
using R = PaletteChoice::Rule;

// Indexed by SyntaxClass, Default excluded. No prefix is a prefix of another, so the first match
// is the only match.
constexpr std::array<std::string_view, kSyntaxClassCount - 1> kPrefixes{
    "string",   "type",     "comment",  "keyword",     "operator",    "function",       "method",
    "constructor", "constant", "number", "boolean",    "property",    "punctuation",    "delimiter",
    "markup.heading", "markup.link", "tag",
};

// Compares ordered pairs in both directions, so a duplicate entry fails as well. "constant" and
// "constructor" share their first letters, yet neither begins with the other, so both may stay.
consteval bool no_prefix_of_another() {
  for (std::size_t i = 0; i < kPrefixes.size(); ++i) {
    for (std::size_t j = 0; j < kPrefixes.size(); ++j) {
      if (i != j && kPrefixes[j].starts_with(kPrefixes[i])) return false;
    }
  }
  return true;
}
static_assert(no_prefix_of_another());

constexpr tui::Color idx(uint8_t n) { return tui::Color::indexed(n); }
constexpr PaletteChoice ensure(S a) { return {R::Ensure, a, a}; }
// Order matters, as `a` is preferred over `b`. Constant, Number and Boolean put Ansi3 before
// Ansi11 and Property puts Ansi6 before Ansi14; the other pairs list the higher index first.
constexpr PaletteChoice pair(S a, S b) { return {R::Pair, a, b}; }

// Indexed by SyntaxClass.
constexpr std::array<ForegroundChoice, kSyntaxClassCount> kSyntaxColours{{
    {&E::green, hex(0xa6e3a1), idx(10), pair(S::Ansi10, S::Ansi2)},     // String
    {&E::yellow, hex(0xf9e2af), idx(11), pair(S::Ansi11, S::Ansi3)},    // Type
    {&E::grey_mid, hex(0x7f849c), idx(8), ensure(S::Ansi8)},            // Comment
    {&E::red, hex(0xcba6f7), idx(13), pair(S::Ansi13, S::Ansi5)},       // Keyword
    {&E::orange, hex(0x89dceb), idx(14), pair(S::Ansi14, S::Ansi6)},    // Operator
    {&E::green, hex(0x89b4fa), idx(12), pair(S::Ansi12, S::Ansi4)},     // Function
    {&E::green, hex(0x89b4fa), idx(12), pair(S::Ansi12, S::Ansi4)},     // Method
    {&E::green, hex(0xf9e2af), idx(11), pair(S::Ansi11, S::Ansi3)},     // Constructor
    {&E::aqua, hex(0xfab387), idx(3), pair(S::Ansi3, S::Ansi11)},       // Constant
    {&E::purple, hex(0xfab387), idx(3), pair(S::Ansi3, S::Ansi11)},     // Number
    {&E::purple, hex(0xfab387), idx(3), pair(S::Ansi3, S::Ansi11)},     // Boolean
    {&E::blue, hex(0xf5e0dc), idx(6), pair(S::Ansi6, S::Ansi14)},       // Property
    {&E::text, hex(0x9399b2), idx(8), ensure(S::Ansi8)},                // Punctuation
    {&E::text, hex(0x9399b2), idx(8), ensure(S::Ansi8)},                // Delimiter
    {&E::orange, hex(0xcba6f7), idx(13), pair(S::Ansi13, S::Ansi5)},    // MarkupHeading
    {&E::green, hex(0xa6e3a1), idx(10), pair(S::Ansi10, S::Ansi2)},     // MarkupLink
    {&E::orange, hex(0xf9e2af), idx(11), pair(S::Ansi11, S::Ansi3)},    // Tag
    {&E::text, hex(0xcdd6f4), tui::Color::terminal_default(), PaletteChoice{}},  // Default
}};
// Catches rows that have slipped out of place: the neighbouring Tag row uses Pair and would fail
// here.
static_assert(kSyntaxColours[static_cast<std::size_t>(SyntaxClass::Default)].palette.rule == R::Foreground);

}  // namespace

SyntaxClass syntax_class(std::string_view capture) {
  for (std::size_t i = 0; i < kPrefixes.size(); ++i) {
    // The array index doubles as the enum value: "markup.heading.1" matches entry 14, which is
    // MarkupHeading, while "markup.raw" matches nothing and falls through to Default.
    if (capture.starts_with(kPrefixes[i])) return static_cast<SyntaxClass>(i);
  }
  return SyntaxClass::Default;
}

tui::Style syntax_capture_style(const Theme& theme, std::string_view capture) {
  // The index needs no range check, since syntax_class returns a matched table position or
  // Default, the last row.
  return foreground_style(theme, kSyntaxColours[static_cast<std::size_t>(syntax_class(capture))]);
}

}  // namespace ovix::theme
