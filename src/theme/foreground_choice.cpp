/*
 * Resolves one colour choice to a foreground-only style by testing the theme in a fixed order: no
 * colour, terminal without a palette, terminal with one, then the built-in themes. Only that last
 * branch goes through downgrade_color.
 */
#include "theme/foreground_choice.hpp"

#include "theme/contrast.hpp"
#include "theme/downgrade.hpp"

namespace ovix::theme {
namespace {

tui::Rgb palette_colour(const Palette& p, const PaletteChoice& c) {
  const tui::Rgb fg = p[PaletteSlot::Foreground];
  const tui::Rgb bg = p[PaletteSlot::Background];
  switch (c.rule) {
    case PaletteChoice::Rule::Foreground: return fg;
    case PaletteChoice::Rule::Ensure: return ensure_contrast(p[c.a], bg, fg, bg);
    case PaletteChoice::Rule::Pair: return ensure_contrast_pair(p[c.a], p[c.b], bg, fg, bg);
  }
  // Reached only by a rule value outside the three enumerators.
  return fg;
}

tui::Style with_fg(tui::Color c) { return tui::Style{c, std::nullopt, tui::Modifier::None, tui::Modifier::None}; }

}  // namespace

tui::Style foreground_style(const Theme& theme, const ForegroundChoice& choice) {
  if (theme.depth == ColorDepth::NoColor) return tui::Style{};
  if (theme.id == ThemeId::Terminal) {
    if (!theme.has_palette) return with_fg(choice.terminal_fixed);
    return with_fg(tui::Color::rgb_color(palette_colour(theme.palette, choice.palette)));
  }
  const auto everforest = everforest_colors(theme.id);
  // The row's member pointer picks the same named colour from whichever variant came back; without
  // a variant the catppuccin colour stands.
  const tui::Rgb colour = everforest ? (*everforest).*choice.everforest : choice.catppuccin;
  return with_fg(downgrade_color(colour, theme.depth));
}

}  // namespace ovix::theme
