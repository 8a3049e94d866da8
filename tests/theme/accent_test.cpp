/*
 * Checks the style each accent gets in named themes, in terminal themes with and without a
 * palette, and at several colour depths. One table compares the style as text for every pair of
 * accent and theme; a second test expects an empty style wherever colour is off.
 */
#include "theme/accent.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>

#include "theme/describe.hpp"
#include "theme/palettes.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

using A = Accent;
using test::describe;

TEST(AccentStyle, EveryAccentInEveryKindOfTheme) {
  // The order here is the column order of the fg arrays below, so a theme added or moved has to be
  // matched in every row.
  const std::array themes{
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::EverforestDarkSoft},
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::EverforestLightHard},
      Theme{false, Palette{}, ColorDepth::TrueColor, ThemeId::CatppuccinMocha},
      Theme{false, Palette{}, ColorDepth::Ansi16, ThemeId::CatppuccinMocha},
      Theme{false, Palette{}, ColorDepth::Ansi256, ThemeId::CatppuccinMocha},
      terminal_theme_from(ColorDepth::Ansi256, std::nullopt),
      terminal_theme_from(ColorDepth::TrueColor, test::palette_value(test::kLightFields)),
      terminal_theme_from(ColorDepth::TrueColor, test::palette_value(test::kDarkFields)),
  };
  // Few colours make accents coincide: Orange and Red in Mocha are #fab387 and #f38ba8 in true
  // colour, but both ansi9 at 16 colours.
  struct Case {
    Accent accent;
    std::array<const char*, 8> fg;
  } cases[] = {
      {A::Neutral, {"#859289", "#939f91", "#7f849c", "ansi7", "idx103", "idx8", "#000000", "#ffffff"}},
      {A::Blue, {"#7fbbb3", "#3a94c5", "#89b4fa", "ansi12", "idx111", "idx12", "#2040a0", "#70a0f0"}},
      {A::Sky, {"#83c092", "#35a77c", "#89dceb", "ansi14", "idx116", "idx14", "#206070", "#60d0d0"}},
      {A::Teal, {"#83c092", "#35a77c", "#94e2d5", "ansi14", "idx116", "idx6", "#206070", "#40a0a0"}},
      {A::Green, {"#a7c080", "#8da101", "#a6e3a1", "ansi10", "idx151", "idx10", "#206020", "#80d080"}},
      {A::Yellow, {"#dbbc7f", "#dfa000", "#f9e2af", "ansi11", "idx223", "idx11", "#806000", "#f0d060"}},
      {A::Orange, {"#e69875", "#f57d26", "#fab387", "ansi9", "idx216", "idx3", "#806000", "#c8a040"}},
      {A::Purple, {"#d699b6", "#df69ba", "#cba6f7", "ansi13", "idx183", "idx13", "#802080", "#d080e0"}},
      {A::Red, {"#e67e80", "#f85552", "#f38ba8", "ansi9", "idx211", "idx9", "#a02020", "#f07070"}},
  };
  // A new accent without a row stops the build. Just the count is compared, so a row listed twice
  // in place of another would pass.
  static_assert(std::size(cases) == kAccentCount);
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < themes.size(); ++i) {
      // The fixed part of the text demands that an accent sets a foreground and no background, so
      // it can be laid over other styles.
      EXPECT_EQ(describe(accent_style(themes[i], c.accent)), fmt::format("fg={} bg=- +", c.fg[i]))
          << "accent " << static_cast<int>(c.accent) << " in column " << i;
    }
  }
}

// Casting the counters to the enums needs their values to run from 0 without gaps.
TEST(AccentStyle, NoColorChangesNothing) {
  for (std::size_t id = 0; id < kThemeCount; ++id) {
    const Theme theme{false, Palette{}, ColorDepth::NoColor, static_cast<ThemeId>(id)};
    for (std::size_t a = 0; a < kAccentCount; ++a) {
      EXPECT_EQ(accent_style(theme, static_cast<Accent>(a)), tui::Style{}) << id << ' ' << a;
    }
  }
}

}  // namespace
}  // namespace ovix::theme
