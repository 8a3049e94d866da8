/*
 * Checks how parse_theme turns a name and a colour depth into a theme. The first test walks a
 * table of names through each listed depth and back through theme_name, the second feeds near
 * misses, and the third sets the palette variable to see which themes pick it up.
 */
#include "theme/theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "theme/palettes.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

TEST(ParseTheme, EveryNameGivesItsId) {
  struct Case {
    const char* name;
    ThemeId id;
  } cases[] = {
      {"everforest-dark-hard", ThemeId::EverforestDarkHard},
      {"everforest-dark-medium", ThemeId::EverforestDarkMedium},
      {"everforest-dark-soft", ThemeId::EverforestDarkSoft},
      {"everforest-light-hard", ThemeId::EverforestLightHard},
      {"everforest-light-medium", ThemeId::EverforestLightMedium},
      {"everforest-light-soft", ThemeId::EverforestLightSoft},
      {"terminal", ThemeId::Terminal},
      {"catppuccin-mocha", ThemeId::CatppuccinMocha},
  };
  // Ties the table to the theme count, so adding a theme without a row here stops the build.
  static_assert(std::size(cases) == kThemeCount);
  for (const auto& c : cases) {
    for (const ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Ansi256, ColorDepth::Ansi16, ColorDepth::NoColor}) {
      const auto theme = parse_theme(c.name, depth);
      ASSERT_TRUE(theme.has_value()) << c.name;
      EXPECT_EQ(theme->id, c.id) << c.name;
      EXPECT_EQ(theme->depth, depth) << c.name;
    }
    EXPECT_EQ(theme_name(c.id), c.name);
  }
  // Pins the numeric value too: this is the second theme, counted from zero, so reordering the ids
  // fails here.
  EXPECT_EQ(static_cast<int>(parse_theme("everforest-dark-medium", ColorDepth::TrueColor)->id), 1);
}

TEST(ParseTheme, RefusesAnythingButAnExactName) {
  using namespace std::string_literals;
  // The last name holds an embedded NUL and is nine characters long; a comparison that stopped at
  // the NUL would take it for "terminal".
  for (const std::string& name : std::vector<std::string>{"Terminal"s, " terminal", "terminal ", "TERMINAL", "", "catppuccin",
                                 "everforest-dark", "everforest-dark-medium\n", "Everforest-Dark-Hard",
                                 "terminal\0"s}) {
    const auto theme = parse_theme(name, ColorDepth::TrueColor);
    ASSERT_FALSE(theme.has_value()) << '"' << name << '"';
    EXPECT_EQ(theme.error().name, name);
  }
}

TEST(ParseTheme, OnlyTheTerminalThemeCarriesAPalette) {
  // The palette is present for all four parses, so each false below comes from the depth or the
  // theme and not from a missing variable.
  const test::ScopedEnv env(kPaletteVariable, test::palette_value(test::kDarkFields).c_str());
  EXPECT_TRUE(parse_theme("terminal", ColorDepth::TrueColor)->has_palette);
  EXPECT_FALSE(parse_theme("terminal", ColorDepth::Ansi256)->has_palette);
  EXPECT_FALSE(parse_theme("catppuccin-mocha", ColorDepth::TrueColor)->has_palette);
  EXPECT_FALSE(parse_theme("everforest-light-soft", ColorDepth::TrueColor)->has_palette);
}

}  // namespace
}  // namespace ovix::theme
