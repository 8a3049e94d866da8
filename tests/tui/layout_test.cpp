/*
 * Checks the 16-bit edge arithmetic of rectangles and the division of an area into consecutive
 * parts. split_sizes runs a division, asserts that the parts touch, and returns their lengths
 * along the split axis, so one table serves both directions.
 */
#include "tui/layout.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tui/rect.hpp"

namespace ovix::tui {
namespace {

TEST(Rect, EdgesSaturateInsteadOfWrapping) {
  // 65530 + 100 would wrap to 94 in 16 bits. With both edges held at 65535, the intersection keeps
  // 65535 - 65530 = 5 columns and 535 rows.
  const Rect r{65530, 65000, 100, 1000};
  EXPECT_EQ(r.right(), 65535);
  EXPECT_EQ(r.bottom(), 65535);
  EXPECT_TRUE(r.contains(65534, 65534));
  EXPECT_FALSE(r.contains(3, 3));  // a wrapping sum would have reached round to the origin
  EXPECT_EQ(r.intersection(Rect{0, 0, 65535, 65535}), (Rect{65530, 65000, 5, 535}));
  EXPECT_EQ((Rect{0, 0, 10, 10}).intersection(Rect{20, 20, 5, 5}).area(), 0u);
  EXPECT_EQ((Rect{2, 3, 20, 5}).inner(1), (Rect{3, 4, 18, 3}));
  // One column less one on each side must give an empty area, not a width wrapped to a huge
  // number.
  EXPECT_TRUE((Rect{2, 3, 1, 5}).inner(1).is_empty());
}

struct SplitCase {
  std::vector<Constraint> constraints;
  uint16_t extent;
  std::vector<uint16_t> sizes;
};

// The origin (5, 7) is away from zero and differs by axis, so parts that ignore it or mix up the
// axes fail.
std::vector<uint16_t> split_sizes(const SplitCase& c, Direction d) {
  const Rect area = d == Direction::Horizontal ? Rect{5, 7, c.extent, 3} : Rect{5, 7, 3, c.extent};
  std::vector<Rect> parts(c.constraints.size());
  split_into(area, d, c.constraints, parts);
  std::vector<uint16_t> sizes;
  uint16_t pos = d == Direction::Horizontal ? area.x : area.y;
  for (const auto& p : parts) {
    // Parts follow each other and span the whole other axis.
    EXPECT_EQ(d == Direction::Horizontal ? p.x : p.y, pos);
    EXPECT_EQ(d == Direction::Horizontal ? p.height : p.width, 3);
    pos = sat_add(pos, d == Direction::Horizontal ? p.width : p.height);
    sizes.push_back(d == Direction::Horizontal ? p.width : p.height);
  }
  return sizes;
}

TEST(Split, MinWinsOverLength) {
  using C = Constraint;
  // Minimums are served first and lengths take the rest in order: with extent 4, lengths 2, 1 and
  // 3 beside min(1) share three cells as 2, 1 and 0. Space beyond the lengths goes to the
  // minimums.
  const SplitCase cases[] = {
      {{C::min(1), C::length(9)}, 80, {71, 9}},
      {{C::min(1), C::length(9)}, 5, {1, 4}},
      {{C::length(2), C::min(1)}, 1, {0, 1}},
      {{C::length(2), C::min(1)}, 0, {0, 0}},
      {{C::length(1), C::min(1), C::length(2)}, 9, {1, 6, 2}},
      {{C::length(1), C::min(1), C::length(2)}, 3, {1, 1, 1}},
      {{C::length(2), C::length(1), C::min(1), C::length(3)}, 4, {2, 1, 1, 0}},
      {{C::length(3), C::min(3)}, 5, {2, 3}},
      {{C::length(4), C::length(1), C::length(4)}, 20, {4, 1, 4}},  // space nobody takes stays unused
      {{C::length(1), C::length(1)}, 1, {1, 0}},
      {{C::min(1), C::min(1)}, 5, {3, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_sizes(c, Direction::Horizontal), c.sizes) << "extent " << c.extent;
    EXPECT_EQ(split_sizes(c, Direction::Vertical), c.sizes) << "extent " << c.extent;
  }
}

TEST(Split, FixedArrayFormAndAreaAtTheCoordinateLimit) {
  auto [list, buttons] = split(Rect{0, 65530, 10, 100}, Direction::Vertical, {Constraint::min(1), Constraint::length(1)});
  // Only rows up to 65535 exist: 5 of them.
  EXPECT_EQ(list, (Rect{0, 65530, 10, 4}));
  EXPECT_EQ(buttons, (Rect{0, 65534, 10, 1}));
}

}  // namespace
}  // namespace ovix::tui
