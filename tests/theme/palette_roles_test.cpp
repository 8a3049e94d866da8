/*
 * Checks the styles that a terminal palette gives to the roles. A sample palette is written as
 * text, read back into a true-colour theme, and role_style is asked for one role at a time. The
 * dark sample pins down every role, the light one the fallbacks for unreadable colours, and the
 * last test ties role_style to palette_role_base so that neither can drift from the other.
 */
#include <gtest/gtest.h>

#include "theme/describe.hpp"
#include "theme/palettes.hpp"
#include "theme/role_base.hpp"
#include "theme/role_style.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

using R = StyleRole;
using test::describe;

struct RoleCase {
  StyleRole role;
  const char* expected;
};

// Goes through the text form, so the parser and the derivation of the slots run too. The depth has
// to be TrueColor, since the palette is ignored at the others.
Theme palette_theme(const test::PaletteFields& fields) {
  return terminal_theme_from(ColorDepth::TrueColor, test::palette_value(fields));
}

TEST(PaletteRoles, DarkPaletteEveryRole) {
  // Expected values from an independent implementation of the same formulas.
  const RoleCase cases[] = {
      {R::Screen, "fg=#e0d8c8 bg=#1c2024 +"},
      {R::Backdrop, "fg=#e0d8c8 bg=#21262b +dim"},
      {R::Text, "fg=#e0d8c8 bg=- +"},
      {R::Muted, "fg=#b1aa9e bg=- +"},
      {R::Border, "fg=#6f6c65 bg=#1c2024 +"},
      {R::FocusBorder, "fg=#5fb3d0 bg=#1c2024 +bold"},
      {R::Panel, "fg=#e0d8c8 bg=#1c2024 +"},
      {R::ListCursor, "fg=#e0d8c8 bg=#3c4c6c +bold"},
      {R::Tab, "fg=#e0d8c8 bg=#21262b +"},
      {R::TabActive, "fg=#000000 bg=#637fb6 +bold"},
      {R::KeyBadge, "fg=#000000 bg=#637fb6 +bold"},
      {R::HintKey, "fg=#ffffff bg=- +bold"},
      {R::HintKeyFill, "fg=- bg=#415273 +"},
      {R::HintLabel, "fg=#e0d8c8 bg=- +"},
      {R::HintFill, "fg=- bg=#242a30 +"},
      {R::SolidFill, "fg=#6f6c65 bg=#6f6c65 +"},
      {R::ScrollThumb, "fg=#7a9ce0 bg=- +bold"},
      {R::StatusBar, "fg=#e0d8c8 bg=#21262b +"},
      {R::ModeNormal, "fg=#000000 bg=#a063ad +bold"},
      {R::ModeInsert, "fg=#ffffff bg=#4b7c4c +bold"},
      {R::Heading, "fg=#70a0f0 bg=- +bold"},
      {R::Success, "fg=#80d080 bg=- +"},
      {R::Warning, "fg=#f0d060 bg=- +bold"},
      {R::Error, "fg=#f07070 bg=- +bold"},
      {R::Info, "fg=#70a0f0 bg=- +"},
      {R::Graph, "fg=#d080e0 bg=- +"},
      {R::Hash, "fg=#f0d060 bg=- +bold"},
      {R::Subject, "fg=#70a0f0 bg=- +"},
      {R::Refs, "fg=#60d0d0 bg=- +italic"},
      {R::Secondary, "fg=#b1aa9e bg=- +"},
      {R::Folder, "fg=#d080e0 bg=- +bold"},
      {R::RowCursor, "fg=#e0d8c8 bg=#3c4c6c +bold"},
      {R::DiffAdded, "fg=#e0d8c8 bg=#24342a +"},
      {R::DiffRemoved, "fg=#e0d8c8 bg=#3e2528 +"},
      {R::DiffContext, "fg=#e0d8c8 bg=#1c2024 +"},
      {R::DiffHunkHeader, "fg=#ffffff bg=#303d55 +bold"},  // the accent cannot read on its own tint
      {R::DiffFileHeader, "fg=#d080e0 bg=#23282e +bold"},
      {R::Gutter, "fg=#b1aa9e bg=- +"},
      {R::IntralineAdded, "fg=#e0d8c8 bg=#2d4632 +"},
      {R::IntralineRemoved, "fg=#e0d8c8 bg=#582b2d +"},
      {R::Marked, "fg=- bg=- +underlined"},
      {R::DiffCursor, "fg=- bg=- +bold"},
  };
  // When kStyleRoleCount grows, the build stops here until the table has a row for the new role.
  static_assert(std::size(cases) == kStyleRoleCount);
  const Theme theme = palette_theme(test::kDarkFields);
  for (const auto& c : cases) {
    // The role number is printed because the texts alone can't tell roles apart: ListCursor and
    // RowCursor, for example, expect the same style.
    EXPECT_EQ(describe(role_style(theme, c.role)), c.expected) << "role " << static_cast<int>(c.role);
  }
}

// Shows the two kinds of fallback on one colour. Heading and Info both start from ANSI 12, here
// the pale #90b0f0. Heading has no second choice and turns black, while Info first tries ANSI 4,
// #2040a0, and keeps it.
TEST(PaletteRoles, LightPaletteFallsBackWhereBrightColoursFail) {
  const RoleCase cases[] = {
      {R::Muted, "fg=#000000 bg=- +"},           // dim text too pale: black
      {R::Heading, "fg=#000000 bg=- +bold"},     // ensure: no second choice
      {R::Success, "fg=#206020 bg=- +"},         // pair: ANSI 10 fails, ANSI 2 reads
      {R::Warning, "fg=#806000 bg=- +bold"},
      {R::Error, "fg=#a02020 bg=- +bold"},
      {R::Info, "fg=#2040a0 bg=- +"},
      {R::HintKey, "fg=#000000 bg=- +bold"},
      {R::ModeNormal, "fg=#000000 bg=#ebcbe6 +bold"},
      {R::DiffHunkHeader, "fg=#2060a0 bg=#edeae6 +bold"},
      {R::DiffFileHeader, "fg=#000000 bg=#f1ece1 +bold"},
  };
  const Theme theme = palette_theme(test::kLightFields);
  for (const auto& c : cases) {
    EXPECT_EQ(describe(role_style(theme, c.role)), c.expected) << "role " << static_cast<int>(c.role);
  }
}

TEST(PaletteRoles, StylesAreTheBasesWrittenAsRgb) {
  const Theme theme = palette_theme(test::kLightFields);
  // The cast relies on the roles being numbered from 0 without gaps.
  for (std::size_t r = 0; r < kStyleRoleCount; ++r) {
    const auto role = static_cast<StyleRole>(r);
    const RoleBase base = palette_role_base(role, theme.palette);
    const tui::Style style = role_style(theme, role);
    // A colour absent from the base must stay absent in the style, so that what lies underneath
    // shows through; it must not become black.
    EXPECT_EQ(style.fg, base.fg ? std::optional(tui::Color::rgb_color(*base.fg)) : std::nullopt) << r;
    EXPECT_EQ(style.bg, base.bg ? std::optional(tui::Color::rgb_color(*base.bg)) : std::nullopt) << r;
    EXPECT_EQ(style.add_modifier, base.attributes) << r;
    // The attributes for NoColor can be had from the base and from no_color_attributes, and both
    // must agree.
    EXPECT_EQ(base.no_color_attributes, no_color_attributes(role)) << r;
  }
}

}  // namespace
}  // namespace ovix::theme
