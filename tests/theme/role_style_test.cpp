/*
 * Checks role_style for the built-in themes and for the terminal theme without a palette, at each
 * colour depth. Most tests build a theme from an id and a depth, then hand it with a table of
 * roles and expected texts to expect_roles. Loops over all roles or all themes add the general
 * rules: NoColor leaves attributes only, the terminal theme writes the same indices at every depth
 * with colour, and the diff cursor sets no colours.
 */
#include "theme/role_style.hpp"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "theme/describe.hpp"
#include "theme/palettes.hpp"
#include "theme/role_base.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

using R = StyleRole;
using test::describe;

constexpr ColorDepth kDepths[] = {ColorDepth::TrueColor, ColorDepth::Ansi256, ColorDepth::Ansi16,
                                  ColorDepth::NoColor};

// Without a palette the id alone selects the colours. For ThemeId::Terminal this is the same state
// that terminal_theme_from gives without a value.
Theme builtin(ThemeId id, ColorDepth depth) { return Theme{false, Palette{}, depth, id}; }

struct RoleCase {
  StyleRole role;
  const char* expected;
};

// Takes a span so that tables of different lengths can share it. A failure names only the role, so
// callers that run one table over several themes or depths set a SCOPED_TRACE first.
void expect_roles(const Theme& theme, std::span<const RoleCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(describe(role_style(theme, c.role)), c.expected) << "role " << static_cast<int>(c.role);
  }
}

// Without colours the attributes have to carry the distinctions: StatusBar, which has no attribute
// in the coloured themes, becomes reversed, and Info becomes italic. The table fixes literal
// values for some roles; the loop below then holds all roles to no_color_attributes.
TEST(RoleStyle, NoColorGivesTheSameAttributesInEveryTheme) {
  const RoleCase cases[] = {
      {R::Screen, "fg=- bg=- +"},
      {R::Backdrop, "fg=- bg=- +dim"},
      {R::ListCursor, "fg=- bg=- +bold|reversed"},
      {R::KeyBadge, "fg=- bg=- +reversed"},
      {R::HintKey, "fg=- bg=- +bold|underlined"},
      {R::StatusBar, "fg=- bg=- +reversed"},
      {R::ModeInsert, "fg=- bg=- +bold|underlined|reversed"},
      {R::Info, "fg=- bg=- +italic"},
      {R::DiffFileHeader, "fg=- bg=- +bold|underlined"},
      {R::Gutter, "fg=- bg=- +dim"},
      {R::IntralineAdded, "fg=- bg=- +"},
      {R::Marked, "fg=- bg=- +underlined"},
      {R::DiffCursor, "fg=- bg=- +bold|reversed"},
  };
  std::vector<Theme> themes;
  for (std::size_t id = 0; id < kThemeCount; ++id) themes.push_back(builtin(static_cast<ThemeId>(id), ColorDepth::NoColor));
  // Depth is checked before the palette, even for a theme that somehow carries one.
  Theme with_palette = terminal_theme_from(ColorDepth::TrueColor, test::palette_value(test::kDarkFields));
  // Lowered only after construction, because terminal_theme_from would have dropped the palette at
  // NoColor.
  with_palette.depth = ColorDepth::NoColor;
  themes.push_back(with_palette);

  for (const Theme& theme : themes) {
    SCOPED_TRACE(theme_name(theme.id));
    expect_roles(theme, cases);
    for (std::size_t r = 0; r < kStyleRoleCount; ++r) {
      const auto role = static_cast<StyleRole>(r);
      // Compares whole styles, so a colour left in any role fails here even if the role is not in
      // the table.
      EXPECT_EQ(role_style(theme, role), (tui::Style{std::nullopt, std::nullopt, no_color_attributes(role)})) << r;
      // The base keeps these attributes at every depth, and they must not depend on the theme.
      EXPECT_EQ(builtin_role_base(theme.id, role).no_color_attributes, no_color_attributes(role)) << r;
    }
  }
}

TEST(RoleStyle, EverforestFormulasAndGuards) {
  // In the light variants the guards swap unreadable text for black.
  const RoleCase light_medium[] = {
      {R::Screen, "fg=#5c6a72 bg=#fdf6e3 +"},
      {R::Backdrop, "fg=#939f91 bg=#efebd4 +dim"},
      {R::Text, "fg=#5c6a72 bg=- +"},
      {R::Muted, "fg=#a6b0a0 bg=- +"},
      {R::Border, "fg=#bdc3af bg=#fdf6e3 +"},
      {R::FocusBorder, "fg=#35a77c bg=#fdf6e3 +bold"},
      {R::Panel, "fg=#5c6a72 bg=#fdf6e3 +"},
      {R::ListCursor, "fg=#5c6a72 bg=#eaedc8 +bold"},
      {R::Tab, "fg=#829181 bg=#f4f0d9 +"},
      {R::TabActive, "fg=#000000 bg=#93b259 +bold"},
      {R::KeyBadge, "fg=#000000 bg=#93b259 +bold"},
      {R::HintKey, "fg=#35a77c bg=- +bold"},
      {R::HintKeyFill, "fg=- bg=#e9f0e9 +"},
      {R::HintLabel, "fg=#5c6a72 bg=- +"},
      {R::HintFill, "fg=- bg=#efebd4 +"},
      {R::SolidFill, "fg=#e0dcc7 bg=#e0dcc7 +"},
      {R::ScrollThumb, "fg=#3a94c5 bg=- +bold"},
      {R::StatusBar, "fg=#000000 bg=#708089 +"},
      {R::ModeNormal, "fg=#000000 bg=#e66868 +bold"},
      {R::ModeInsert, "fg=#000000 bg=#93b259 +bold"},
      {R::Heading, "fg=#3a94c5 bg=- +bold"},
      {R::Success, "fg=#8da101 bg=- +"},
      {R::Warning, "fg=#dfa000 bg=- +bold"},
      {R::Error, "fg=#f85552 bg=- +bold"},
      {R::Info, "fg=#3a94c5 bg=- +"},
      {R::Graph, "fg=#df69ba bg=- +"},
      {R::Hash, "fg=#f57d26 bg=- +bold"},
      {R::Subject, "fg=#3a94c5 bg=- +"},
      {R::Refs, "fg=#35a77c bg=- +italic"},
      {R::Secondary, "fg=#939f91 bg=- +"},
      {R::Folder, "fg=#df69ba bg=- +bold"},
      {R::RowCursor, "fg=#5c6a72 bg=#eaedc8 +bold"},
      {R::DiffAdded, "fg=#5c6a72 bg=#f0f1d2 +"},
      {R::DiffRemoved, "fg=#5c6a72 bg=#fde3da +"},
      {R::DiffContext, "fg=#5c6a72 bg=#fdf6e3 +"},
      {R::DiffHunkHeader, "fg=#5c6a72 bg=#e9f0e9 +bold"},
      {R::DiffFileHeader, "fg=#5c6a72 bg=#fae8e2 +bold"},
      {R::Gutter, "fg=#a6b0a0 bg=- +"},
      {R::IntralineAdded, "fg=#000000 bg=#8da101 +"},
      {R::IntralineRemoved, "fg=#000000 bg=#f85552 +"},
      {R::Marked, "fg=#5c6a72 bg=#faedcd +underlined"},
      {R::DiffCursor, "fg=- bg=- +bold"},
  };
  // Only this table has to cover all roles. The ones below sample roles that show a guard or a
  // downgrade.
  static_assert(std::size(light_medium) == kStyleRoleCount);
  expect_roles(builtin(ThemeId::EverforestLightMedium, ColorDepth::TrueColor), light_medium);

  // In the dark variants every guard keeps its first colour (`base` on `badge_red` only just).
  const RoleCase dark_medium[] = {
      {R::ListCursor, "fg=#d3c6aa bg=#543a48 +bold"},   {R::TabActive, "fg=#2d353b bg=#a7c080 +bold"},
      {R::StatusBar, "fg=#2d353b bg=#d3c6aa +"},        {R::ModeNormal, "fg=#2d353b bg=#e67e80 +bold"},
      {R::DiffAdded, "fg=#d3c6aa bg=#425047 +"},        {R::DiffHunkHeader, "fg=#d3c6aa bg=#3a515d +bold"},
      {R::IntralineRemoved, "fg=#2d353b bg=#e67e80 +"}, {R::Marked, "fg=#d3c6aa bg=#4d4c43 +underlined"},
  };
  expect_roles(builtin(ThemeId::EverforestDarkMedium, ColorDepth::TrueColor), dark_medium);

  // Fewer colours: the same bases, downgraded.
  const RoleCase dark_hard_256[] = {{R::Screen, "fg=idx187 bg=idx236 +"}, {R::Marked, "fg=idx187 bg=idx238 +underlined"}};
  // Screen and Marked keep different fills here, idx236 and idx238.
  expect_roles(builtin(ThemeId::EverforestDarkHard, ColorDepth::Ansi256), dark_hard_256);
  const RoleCase dark_hard_16[] = {{R::Screen, "fg=ansi11 bg=ansi8 +"}, {R::Marked, "fg=ansi11 bg=ansi8 +underlined"}};
  // At 16 colours both fills become ansi8, so only the underline sets a marked row apart. The
  // foreground shows the hue rule: a colour like #d3c6aa has chroma 41 and threshold 170 + 18 =
  // 188, so red (211) and green (198) are on, blue (170) is off, and 211 makes it bright: ansi11.
  expect_roles(builtin(ThemeId::EverforestDarkHard, ColorDepth::Ansi16), dark_hard_16);
}

// The green fill of IntralineAdded, #365745, becomes cyan at 16 colours. Its chroma is 33, just
// enough for a hue, and the threshold is 54 + 14 = 68; green (87) and blue (69) both pass it, and
// 87 is below 160, hence ansi6. A change of one or two steps in such a colour can therefore change
// its index.
TEST(RoleStyle, CatppuccinAtEachDepth) {
  struct Case {
    ColorDepth depth;
    RoleCase roles[4];
  } cases[] = {
      {ColorDepth::TrueColor,
       {{R::Screen, "fg=#cdd6f4 bg=#1e1e2e +"},
        {R::TabActive, "fg=#1e1e2e bg=#94e2d5 +bold"},
        {R::RowCursor, "fg=- bg=#45475a +bold"},
        {R::IntralineAdded, "fg=- bg=#365745 +"}}},
      {ColorDepth::Ansi256,
       {{R::Screen, "fg=idx189 bg=idx235 +"},
        {R::TabActive, "fg=idx235 bg=idx116 +bold"},
        {R::RowCursor, "fg=- bg=idx239 +bold"},
        {R::IntralineAdded, "fg=- bg=idx238 +"}}},
      {ColorDepth::Ansi16,
       {{R::Screen, "fg=ansi12 bg=ansi0 +"},
        {R::TabActive, "fg=ansi0 bg=ansi14 +bold"},
        {R::RowCursor, "fg=- bg=ansi8 +bold"},
        {R::IntralineAdded, "fg=- bg=ansi6 +"}}},
  };
  for (const auto& c : cases) {
    // The same four roles come back at each depth, so the role number alone would not identify the
    // failing row.
    SCOPED_TRACE(static_cast<int>(c.depth));
    expect_roles(builtin(ThemeId::CatppuccinMocha, c.depth), c.roles);
  }
  // The `terminal` id has no built-in colours of its own: its bases are catppuccin's.
  for (std::size_t r = 0; r < kStyleRoleCount; ++r) {
    const auto role = static_cast<StyleRole>(r);
    EXPECT_EQ(builtin_role_base(ThemeId::Terminal, role), catppuccin_role_base(role)) << r;
  }
}

// The colours stay of kind Indexed and are not downgraded: even at Ansi16 the text is idx0, not
// ansi0. Note the difference between default, which writes the terminal's own default colour, and
// -, which sets no colour at all.
TEST(RoleStyle, TerminalWithoutPaletteWritesFixedIndicesAtEveryDepth) {
  const RoleCase cases[] = {
      {R::Screen, "fg=default bg=default +"},      {R::Backdrop, "fg=idx8 bg=default +"},
      {R::Text, "fg=default bg=- +"},              {R::ListCursor, "fg=default bg=idx0 +bold"},
      {R::TabActive, "fg=idx0 bg=idx6 +bold"},     {R::HintKeyFill, "fg=- bg=idx4 +"},
      {R::SolidFill, "fg=idx0 bg=idx0 +"},         {R::ModeNormal, "fg=idx0 bg=idx5 +bold"},
      {R::Error, "fg=idx9 bg=- +bold"},            {R::Refs, "fg=idx14 bg=- +italic"},
      {R::DiffHunkHeader, "fg=default bg=idx8 +bold"}, {R::DiffFileHeader, "fg=idx13 bg=default +bold"},
      {R::IntralineAdded, "fg=idx0 bg=idx10 +bold"},   {R::IntralineRemoved, "fg=idx0 bg=idx9 +bold"},
      {R::Marked, "fg=- bg=- +underlined"},        {R::DiffCursor, "fg=- bg=- +bold"},
  };
  // NoColor is left out because it removes these colours, as the first test checks.
  for (const ColorDepth depth : {ColorDepth::TrueColor, ColorDepth::Ansi256, ColorDepth::Ansi16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    const Theme theme = terminal_theme_from(depth, std::nullopt);
    expect_roles(theme, cases);
    for (std::size_t r = 0; r < kStyleRoleCount; ++r) {
      const tui::Style s = role_style(theme, static_cast<StyleRole>(r));
      // Extends the comparison between depths to the roles that the table does not list.
      EXPECT_EQ(s, role_style(terminal_theme_from(ColorDepth::TrueColor, std::nullopt), static_cast<StyleRole>(r)));
      for (const auto& c : {s.fg, s.bg}) {
        if (c) {
          // An Rgb or Basic colour would mean that a fixed shade or a downgraded one had slipped
          // in. Absent colours are skipped.
          EXPECT_TRUE(c->kind == tui::Color::Kind::Default || c->kind == tui::Color::Kind::Indexed) << r;
        }
      }
    }
  }
}

// DiffCursor is laid over rows that have their own fill, so a colour of its own would hide whether
// a line was added or removed.
TEST(RoleStyle, CursorAndMarkOnlyAddAttributes) {
  for (std::size_t id = 0; id < kThemeCount; ++id) {
    for (const ColorDepth depth : kDepths) {
      const Theme theme = builtin(static_cast<ThemeId>(id), depth);
      const tui::Style cursor = role_style(theme, R::DiffCursor);
      // Tests whether the colours are present, not their values; an explicit default colour would
      // fail as well.
      EXPECT_FALSE(cursor.fg || cursor.bg) << id;
      const tui::Style marked = role_style(theme, R::Marked);
      // Relies on the order of ThemeId: the Everforest variants come first and EverforestLightSoft
      // is the last of them. A theme inserted among or before them, or a new order, needs a change
      // here.
      const bool everforest = id <= static_cast<std::size_t>(ThemeId::EverforestLightSoft);
      // Only Everforest gives a mark its own fill, and NoColor takes even that away.
      EXPECT_EQ(marked.bg.has_value(), everforest && depth != ColorDepth::NoColor) << id;
      // Holds at NoColor too, where DiffCursor, in contrast, gains Reversed.
      EXPECT_EQ(marked.add_modifier, tui::Modifier::Underlined);
    }
  }
}

}  // namespace
}  // namespace ovix::theme
