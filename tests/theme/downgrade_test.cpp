/*
 * Checks how a true colour is reduced at each colour depth. Table rows hold a 24-bit number that
 * hex turns into a colour; downgrade_color reduces it and describe makes the result text, so a
 * failure prints readable colours. A round trip through ansi256_rgb ties the index table to the
 * nearest-entry search.
 */
#include "theme/downgrade.hpp"

#include <gtest/gtest.h>

#include "theme/describe.hpp"
#include "theme/rgb_hex.hpp"

namespace ovix::theme {
namespace {

using test::describe;

struct Case {
  uint32_t colour;
  const char* expected;
};

TEST(DowngradeColor, Ansi256PicksTheNearestCubeOrRampEntry) {
  const Case cases[] = {
      {0x000000, "idx16"},  {0xffffff, "idx231"}, {0x808080, "idx244"}, {0xff0000, "idx196"},
      {0xcdd6f4, "idx189"}, {0x1e1e2e, "idx235"},
      {0x040404, "idx16"},  // as far from 16 (#000000) as from 232 (#080808): the lower index wins
      {0x5f87af, "idx67"},  {0x090909, "idx232"}, {0xeeeeee, "idx255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(downgrade_color(hex(c.colour), ColorDepth::Ansi256)), c.expected) << describe(hex(c.colour));
  }
}

TEST(DowngradeColor, EveryCubeAndRampEntryMapsToItself) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. No
  // ramp grey (8, 18 up to 238) equals a cube level (0, 95, 135, 175, 215, 255), so each entry is
  // at distance zero from itself alone.
  for (int i = 16; i <= 255; ++i) {
    const auto index = static_cast<uint8_t>(i);
    EXPECT_EQ(downgrade_color(ansi256_rgb(index), ColorDepth::Ansi256), tui::Color::indexed(index)) << i;
  }
  // Cube steps 1, 2 and 3 give the levels 5f, 87 and af; the index is 67, as in the table above.
  EXPECT_EQ(describe(ansi256_rgb(16 + 36 * 1 + 6 * 2 + 3)), "#5f87af");
  EXPECT_EQ(describe(ansi256_rgb(232)), "#080808");
  EXPECT_EQ(describe(ansi256_rgb(255)), "#eeeeee");
}

// A worked hue: #a6e3a1 has min 161 and chroma 66, so the threshold is 161 + 29 = 190. Only green
// (227) is on, and 227 is past 160, which gives ansi10.
TEST(DowngradeColor, Ansi16GreysAndHues) {
  const Case cases[] = {
      // Greys (chroma below 32), by the largest channel.
      {0x2f2f2f, "ansi0"},
      {0x303030, "ansi8"},
      {0x7f7f7f, "ansi8"},
      {0x808080, "ansi7"},
      {0xcfcfcf, "ansi7"},
      {0xd0d0d0, "ansi15"},
      {0x1e1e2e, "ansi0"},  // chroma 16
      {0x7f849c, "ansi7"},  // chroma 29: still a grey
      // Hues: channels at or above min + chroma * 45 / 100 are on; bright from 160.
      {0xa03c3c, "ansi9"},
      {0x9f3c3c, "ansi1"},
      {0xcdd6f4, "ansi12"},  // only blue reaches the threshold 222
      {0xa6e3a1, "ansi10"},
      {0x00ff00, "ansi10"},
      {0x808000, "ansi3"},
      {0xffff00, "ansi11"},
      {0x000080, "ansi4"},
      {0x800080, "ansi5"},
      {0x008080, "ansi6"},
      {0x00ffff, "ansi14"},
      {0xff00ff, "ansi13"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(downgrade_color(hex(c.colour), ColorDepth::Ansi16)), c.expected) << describe(hex(c.colour));
  }
}

TEST(DowngradeColor, TrueColorKeepsAndNoColorDrops) {
  EXPECT_EQ(describe(downgrade_color(hex(0xcdd6f4), ColorDepth::TrueColor)), "#cdd6f4");
  EXPECT_EQ(describe(downgrade_color(hex(0xcdd6f4), ColorDepth::NoColor)), "default");
}

}  // namespace
}  // namespace ovix::theme
