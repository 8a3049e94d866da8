/*
 * Checks the way from the ULMAR_PALETTE text to a terminal theme. parse_ulmar_palette accepts one
 * exact form or nothing, derive_palette computes the slots from the parsed fields, and
 * terminal_theme_from and terminal_theme decide by depth whether a palette is used at all. Tests
 * that touch the environment do so through ScopedEnv, so the variable is put back for the tests
 * that follow.
 */
#include "theme/terminal_palette.hpp"

#include <gtest/gtest.h>

#include "theme/describe.hpp"
#include "theme/palettes.hpp"
#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

using test::describe;
using test::palette_value;

TEST(UlmarPalette, ReadsExactlyTheWrittenForm) {
  const std::string value = palette_value(test::kDarkFields);
  // One byte for the version and 21 fields of 7 bytes, a colon and six digits: 1 + 147 = 148.
  ASSERT_EQ(value.size(), 148u);
  const auto fields = parse_ulmar_palette(value);
  // ASSERT rather than EXPECT, because the loop dereferences the result.
  ASSERT_TRUE(fields.has_value());
  for (std::size_t i = 0; i < fields->size(); ++i) {
    EXPECT_EQ((*fields)[i], hex(test::kDarkFields[i])) << "field " << i + 1;
  }
}

TEST(UlmarPalette, AnythingElseIsIgnoredWhole) {
  // The bad values are made from a good one, each with a single defect, so that a rejection can be
  // put down to that defect.
  const std::string good = palette_value(test::kDarkFields);
  std::string lower = good;
  lower[3] = 'e';  // "1:E0D8C8" -> "1:EeD8C8"
  std::string non_ascii = good;
  non_ascii.replace(2, 2, "\xc3\x89");  // still 148 bytes
  std::string shifted = good;  // a colon moved one place: one field of 5 digits, one of 7
  // The start changes from 1:E0D8C8:1C2024 to 1:E0D8C:ACC2024. Length, number of colons and digits
  // all remain valid; only the position of the colon is wrong.
  shifted[8] = 'A';
  shifted[7] = ':';
  shifted[9] = 'C';
  std::string non_hex = good;
  non_hex[10] = 'G';
  struct Case {
    const char* what;
    std::string value;
  } cases[] = {
      {"one byte short", good.substr(0, 147)},
      {"one byte more", good + "0"},
      {"an extra field", good + ":000000"},
      {"empty", ""},
      // The same 148 bytes, but not the form.
      {"version 2", "2" + good.substr(1)},
      {"lower-case digit", lower},
      {"non-ASCII byte", non_ascii},
      {"misplaced separator", shifted},
      {"non-hex letter", non_hex},
      {"separator in place of the last digit", good.substr(0, 147) + ":"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse_ulmar_palette(c.value).has_value()) << c.what;
    // A rejected value must also leave the theme without a palette, with no fields taken over from
    // the readable part.
    EXPECT_FALSE(terminal_theme_from(ColorDepth::TrueColor, c.value).has_palette) << c.what;
  }
  // Had these edits changed the length, the values would be refused for that alone and the checks
  // on content would go untested.
  EXPECT_EQ(non_ascii.size(), 148u);
  EXPECT_EQ(shifted.size(), 148u);
}

TEST(TerminalTheme, PaletteOnlyAtTrueColor) {
  const std::string value = palette_value(test::kDarkFields);
  struct Case {
    ColorDepth depth;
    // Only a view, so the string value above has to outlive the table.
    std::optional<std::string_view> value;
    bool has_palette;
  } cases[] = {
      {ColorDepth::TrueColor, value, true},     {ColorDepth::Ansi256, value, false},
      {ColorDepth::Ansi16, value, false},       {ColorDepth::NoColor, value, false},
      {ColorDepth::TrueColor, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Theme theme = terminal_theme_from(c.depth, c.value);
    EXPECT_EQ(theme.id, ThemeId::Terminal);
    EXPECT_EQ(theme.depth, c.depth);
    EXPECT_EQ(theme.has_palette, c.has_palette) << static_cast<int>(c.depth);
  }
}

// Each block has its own guard, which restores the variable at the closing brace before the next
// block sets it again.
TEST(TerminalTheme, ReadsTheEnvironmentOnlyAtTrueColor) {
  {
    // The temporary string lives to the end of this statement, which is enough because setenv
    // makes its own copy.
    const test::ScopedEnv env(kPaletteVariable, palette_value(test::kDarkFields).c_str());
    const Theme theme = terminal_theme(ColorDepth::TrueColor);
    ASSERT_TRUE(theme.has_palette);
    EXPECT_EQ(theme.palette, derive_palette(*parse_ulmar_palette(palette_value(test::kDarkFields))));
    EXPECT_FALSE(terminal_theme(ColorDepth::Ansi256).has_palette);
    EXPECT_FALSE(terminal_theme(ColorDepth::Ansi16).has_palette);
  }
  {
    // A null value unsets the variable, so the result does not depend on the terminal in which the
    // tests run.
    const test::ScopedEnv env(kPaletteVariable, nullptr);
    EXPECT_FALSE(terminal_theme(ColorDepth::TrueColor).has_palette);
  }
  {
    const test::ScopedEnv env(kPaletteVariable, "1:FFFFFF");
    EXPECT_FALSE(terminal_theme(ColorDepth::TrueColor).has_palette);
  }
}

TEST(TerminalTheme, DerivedSlots) {
  // Expected values from an independent implementation of the same arithmetic.
  const Palette p = derive_palette(*parse_ulmar_palette(palette_value(test::kDarkFields)));
  using S = PaletteSlot;
  // The ANSI, foreground, background, focus, accent and surface slots repeat their input fields;
  // the others are computed. The role styles draw on the same values: Bar is the background of
  // StatusBar, and BadgeFill that of TabActive.
  struct Case {
    PaletteSlot slot;
    const char* expected;
  } cases[] = {
      {S::Ansi0, "#101010"},       {S::Ansi15, "#ffffff"},        {S::Foreground, "#e0d8c8"},
      {S::Background, "#1c2024"},  {S::Focus, "#5fb3d0"},         {S::Accent, "#7a9ce0"},
      {S::Surface, "#2a3138"},     {S::DimText, "#b1aa9e"},       {S::Border, "#6f6c65"},
      {S::HintFill, "#242a30"},    {S::Bar, "#21262b"},           {S::CursorFill, "#3c4c6c"},
      {S::CursorText, "#e0d8c8"},  {S::BadgeFill, "#637fb6"},     {S::BadgeText, "#000000"},
      {S::AddedFill, "#24342a"},   {S::AddedText, "#e0d8c8"},     {S::RemovedFill, "#3e2528"},
      {S::RemovedText, "#e0d8c8"}, {S::IntralineAddedFill, "#2d4632"}, {S::IntralineRemovedFill, "#582b2d"},
      {S::HintKeyFill, "#415273"}, {S::HintKeyText, "#ffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(p[c.slot]), c.expected) << static_cast<int>(c.slot);
}

TEST(TerminalTheme, ForegroundEqualToBackground) {
  test::PaletteFields fields = test::kDarkFields;
  // A colour has a contrast of exactly 1 with itself, so no mix of these two can become readable
  // and the derivation has to end in its fallbacks.
  fields[0] = fields[1] = 0x404040;
  const Palette p = derive_palette(*parse_ulmar_palette(palette_value(fields)));
  EXPECT_EQ(describe(p[PaletteSlot::Border]), "#404040");  // never reaches 3.0: the foreground
  EXPECT_EQ(describe(p[PaletteSlot::DimText]), "#404040");
  EXPECT_EQ(describe(p[PaletteSlot::CursorText]), "#ffffff");  // the foreground cannot read on its own tint
  EXPECT_EQ(describe(p[PaletteSlot::BadgeText]), "#000000");
  EXPECT_EQ(describe(p[PaletteSlot::HintKeyText]), "#ffffff");
}

}  // namespace
}  // namespace ovix::theme
