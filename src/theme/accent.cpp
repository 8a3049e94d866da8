/*
 * Maps a language accent to a foreground style. Each table row offers one accent as an everforest
 * colour, a fixed RGB value, a terminal index and a palette rule, and foreground_style gets the
 * row together with the theme.
 */
#include "theme/accent.hpp"

#include <array>

#include "theme/foreground_choice.hpp"
#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

using E = EverforestColors;
using S = PaletteSlot;
using R = PaletteChoice::Rule;

constexpr tui::Color idx(uint8_t n) { return tui::Color::indexed(n); }

// Indexed by Accent.
constexpr std::array<ForegroundChoice, kAccentCount> kAccentColours{{
    {&E::grey_mid, hex(0x7f849c), idx(8), {R::Ensure, S::Ansi8, S::Ansi8}},   // Neutral
    {&E::blue, hex(0x89b4fa), idx(12), {R::Pair, S::Ansi12, S::Ansi4}},       // Blue
    {&E::aqua, hex(0x89dceb), idx(14), {R::Pair, S::Ansi14, S::Ansi6}},       // Sky
    {&E::aqua, hex(0x94e2d5), idx(6), {R::Pair, S::Ansi6, S::Ansi14}},        // Teal
    {&E::green, hex(0xa6e3a1), idx(10), {R::Pair, S::Ansi10, S::Ansi2}},      // Green
    {&E::yellow, hex(0xf9e2af), idx(11), {R::Pair, S::Ansi11, S::Ansi3}},     // Yellow
    {&E::orange, hex(0xfab387), idx(3), {R::Pair, S::Ansi3, S::Ansi11}},      // Orange
    {&E::purple, hex(0xcba6f7), idx(13), {R::Pair, S::Ansi13, S::Ansi5}},     // Purple
    {&E::red, hex(0xf38ba8), idx(9), {R::Pair, S::Ansi9, S::Ansi1}},          // Red
}};
// Checks that Red, the last accent, still finds its own row. Two swapped rows in the middle would
// go unnoticed, so keep the table in enum order.
static_assert(kAccentColours[static_cast<std::size_t>(Accent::Red)].terminal_fixed == idx(9));

}  // namespace

tui::Style accent_style(const Theme& theme, Accent accent) {
  const auto i = static_cast<std::size_t>(accent);
  // A value cast from outside the enum gets a default style instead of a read past the table.
  if (i >= kAccentColours.size()) return tui::Style{};
  return foreground_style(theme, kAccentColours[i]);
}

}  // namespace ovix::theme
