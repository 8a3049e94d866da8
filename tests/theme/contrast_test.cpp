/*
 * Checks the colour arithmetic behind readable text: mixing two colours, measuring their contrast,
 * and replacing a colour that is too faint. The replacement guards build on the ratio and on the
 * 4.5 threshold, so the tests go in that order, from exact numbers to the choice of a fallback.
 */
#include "theme/contrast.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "theme/describe.hpp"
#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

using test::describe;

// Halfway from black to white is 0.5 in linear light, which encodes to about 0.735 in sRGB; times
// 255 that rounds to 188, or bc. Fractions 0 and 1 have to give back the end colours unchanged.
TEST(MixLinearSrgb, MixesInLinearLightAndRoundsBack) {
  struct Case {
    uint32_t a, b;
    double t;
    const char* expected;
  } cases[] = {
      {0x000000, 0xffffff, 0.5, "#bcbcbc"},  // linear light, not the sRGB midpoint #808080
      {0x123456, 0xabcdef, 0.0, "#123456"},
      {0x123456, 0xabcdef, 1.0, "#abcdef"},
      {0x808080, 0x808080, 0.3, "#808080"},
      // Terminal-palette derivations, cross-checked with an independent implementation.
      {0x1c2024, 0xe0d8c8, 0.58, "#b1aa9e"},
      {0x1c2024, 0x7a9ce0, 0.18, "#3c4c6c"},
      {0x1c2024, 0x2a3138, 0.55, "#242a30"},
      // Fractions outside 0..1 never leave the byte range.
      {0x000000, 0xffffff, 2.0, "#ffffff"},
      {0x000000, 0xffffff, -1.0, "#000000"},
      {0x102030, 0xf0e0d0, 7.5, "#ffffff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(mix_linear_srgb(hex(c.a), hex(c.b), c.t)), c.expected)
        << describe(hex(c.a)) << " -> " << describe(hex(c.b)) << " at " << c.t;
  }
}

TEST(ContrastRatio, WcagRatios) {
  // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21 and
  // equal colours give 1.
  EXPECT_DOUBLE_EQ(contrast_ratio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(contrast_ratio(hex(0x5c6a72), hex(0x5c6a72)), 1.0);
  struct Case {
    uint32_t a, b;
    double expected;
  } cases[] = {
      {0x2d353b, 0xe67e80, 4.549},  // just passes the text contrast
      {0xfdf6e3, 0x93b259, 2.224},
      {0xfdf6e3, 0x708089, 3.789},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(contrast_ratio(hex(c.a), hex(c.b)), c.expected, 0.001) << describe(hex(c.a));
    // The lighter colour goes on top whichever argument it is, so swapping them gives the same
    // value.
    EXPECT_DOUBLE_EQ(contrast_ratio(hex(c.a), hex(c.b)), contrast_ratio(hex(c.b), hex(c.a)));
  }
}

TEST(TextContrast, ExactlyTheThresholdIsReadable) {
  EXPECT_TRUE(meets_text_contrast(4.5));
  // This is the largest double below 4.5, so any tolerance in the comparison would show.
  EXPECT_FALSE(meets_text_contrast(std::nextafter(4.5, 0.0)));
  EXPECT_TRUE(meets_text_contrast(21.0));
}

TEST(TextContrast, GuardsKeepOrReplaceAtTheThreshold) {
  // No two 24-bit colours are exactly 4.5 apart; these pairs are the nearest above and below.
  const tui::Rgb above_fg = hex(0xbe64db), above_bg = hex(0x480b1d);
  const tui::Rgb below_fg = hex(0x898cb8), below_bg = hex(0x3e2217);
  // These four assertions confirm that the pairs lie just on either side of 4.5; without that the
  // checks below would prove nothing about the threshold.
  ASSERT_GE(contrast_ratio(above_fg, above_bg), 4.5);
  ASSERT_LT(contrast_ratio(above_fg, above_bg), 4.5 + 1e-12);
  ASSERT_LT(contrast_ratio(below_fg, below_bg), 4.5);
  ASSERT_GT(contrast_ratio(below_fg, below_bg), 4.5 - 1e-9);

  // Serves as both fallbacks, so a kept colour, a fallback and plain white can be told apart in
  // the result.
  const tui::Rgb grey = hex(0x777777);
  EXPECT_EQ(describe(ensure_contrast(above_fg, above_bg, grey, grey)), "#be64db");
  EXPECT_EQ(describe(ensure_contrast(below_fg, below_bg, grey, grey)), "#ffffff");
  EXPECT_EQ(describe(ensure_contrast_pair(hex(0x300000), above_fg, above_bg, grey, grey)), "#be64db");
}

TEST(TextContrast, GuardFallsBackToTheStrongestCandidate) {
  // Black and white compete with the two given fallbacks, so a readable result exists even when
  // both are poor. In the pair form the first colour wins if it is readable, even when the second
  // is too. The last row skips the threshold: on #415273 the candidate #e0d8c8 already reaches
  // about 5.5, yet white wins with about 7.8.
  struct Case {
    const char* what;
    tui::Rgb result;
    const char* expected;
  } cases[] = {
      {"readable colour kept", ensure_contrast(hex(0xd3c6aa), hex(0x2d353b), kBlack, kWhite), "#d3c6aa"},
      {"dark background -> white", ensure_contrast(hex(0x404040), hex(0x303030), hex(0x505050), hex(0x202020)),
       "#ffffff"},
      {"light background -> black", ensure_contrast(hex(0xfdf6e3), hex(0x93b259), hex(0x5c6a72), hex(0xfdf6e3)),
       "#000000"},
      {"fallback that is itself white wins", ensure_contrast(hex(0x111111), hex(0x000000), kWhite, kBlack),
       "#ffffff"},
      {"pair: preferred readable", ensure_contrast_pair(hex(0x80d080), hex(0x60a060), hex(0x1c2024), kBlack, kWhite),
       "#80d080"},
      {"pair: second readable", ensure_contrast_pair(hex(0xa0e0a0), hex(0x206020), hex(0xf8f4ec), kBlack, kWhite),
       "#206020"},
      {"pair: neither readable", ensure_contrast_pair(hex(0xa0e0a0), hex(0xf0e080), hex(0xf8f4ec), hex(0xeeeeee),
                                                      hex(0xdddddd)),
       "#000000"},
      {"highest contrast without threshold", highest_contrast(hex(0x415273), hex(0xe0d8c8), hex(0x1c2024)),
       "#ffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.result), c.expected) << c.what;
}

}  // namespace
}  // namespace ovix::theme
