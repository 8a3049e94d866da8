/*
 * Maps a path or language to its icon through one constant table. The path overloads reduce to a
 * language, the language to a slot, and the slot indexes the table, so the lookup has no branch
 * for an unknown type: slot 0 serves it. Compile-time checks tie the table to the language slots
 * and each drawn text to its code point.
 */
#include "app/language_icon.hpp"

#include "diff/syntax/language.hpp"

namespace ovix::app {

namespace {

using git::diff::Language;
using theme::Accent;

// Entries must stand in language_slot order, as the position is the only link to a language; the
// trailing names are not checked.
constexpr std::array<LanguageIcon, kLanguageIconCount> kIcons{{
    {0xF15B, Accent::Neutral, "\uF15B"},  // no language
    {0xE7A8, Accent::Orange, "\uE7A8"},   // Rust
    {0xE628, Accent::Blue, "\uE628"},     // TypeScript
    {0xE628, Accent::Blue, "\uE628"},     // TSX
    {0xE74E, Accent::Yellow, "\uE74E"},   // JavaScript
    {0xE775, Accent::Teal, "\uE775"},     // Groovy
    {0xE61D, Accent::Sky, "\uE61D"},      // C/C++
    {0xE73E, Accent::Purple, "\uE73E"},   // Markdown
    {0xE615, Accent::Neutral, "\uE615"},  // TOML
    {0xE60B, Accent::Yellow, "\uE60B"},   // JSON
    {0xE6A8, Accent::Red, "\uE6A8"},      // YAML
    {0xE73C, Accent::Yellow, "\uE73C"},   // Python
    {0xE736, Accent::Orange, "\uE736"},   // HTML
    {0xF05C, Accent::Green, "\uF05C"},    // XML
    {0xE615, Accent::Neutral, "\uE615"},  // INI
    {0xE86C, Accent::Blue, "\uE86C"},     // PowerShell
    {0xE795, Accent::Green, "\uE795"},    // Bash
    {0xE615, Accent::Neutral, "\uE615"},  // Env
    {0xE794, Accent::Blue, "\uE794"},     // CMake
    {0xE749, Accent::Blue, "\uE749"},     // CSS
    {0xE74B, Accent::Purple, "\uE74B"},   // SCSS
}};

static_assert(kIcons.size() == 21);
// Pins both ends of the order: no language at 0, Rust at 1, Scss at 20.
static_assert(git::diff::language_slot(std::nullopt) == 0 && git::diff::language_slot(Language::Rust) == 1 &&
              git::diff::language_slot(Language::Scss) == kIcons.size() - 1);

// Each drawn text must be exactly its code point, as three bytes of UTF-8.
constexpr bool encodes(const LanguageIcon& icon) {
  const char32_t cp = icon.code_point;
  if (cp < 0x800 || cp > 0xFFFF || icon.utf8.size() != 3) return false;
  // For 0xF15B the three bytes come out as EF, 85 and 9B.
  return static_cast<unsigned char>(icon.utf8[0]) == (0xE0 | (cp >> 12)) &&
         static_cast<unsigned char>(icon.utf8[1]) == (0x80 | ((cp >> 6) & 0x3F)) &&
         static_cast<unsigned char>(icon.utf8[2]) == (0x80 | (cp & 0x3F));
}
constexpr bool all_encoded() {
  // An entry left out of the table would be zero-filled and fail here, its code point being below
  // 0x800.
  for (const auto& icon : kIcons)
    if (!encodes(icon)) return false;
  return encodes(kOpenFolderIcon) && encodes(kClosedFolderIcon);
}
static_assert(all_encoded());

}  // namespace

const std::array<LanguageIcon, kLanguageIconCount>& language_icon_table() { return kIcons; }

LanguageIcon language_icon(std::optional<Language> language) { return kIcons[git::diff::language_slot(language)]; }

LanguageIcon language_icon(std::string_view path) { return language_icon(diff::syntax::language_for_path(path)); }

// The explicit view picks the overload above; a bare std::string could convert to a view or a path
// and be ambiguous.
LanguageIcon language_icon(const std::filesystem::path& path) { return language_icon(std::string_view(path.native())); }

}  // namespace ovix::app
