/*
 * Works out all sizes first, then positions. The passes over the constraints draw on one shared
 * remainder, `left`, so their order decides which parts go short. The last loop lays the parts end
 * to end.
 */
#include "tui/layout.hpp"
#include "tui/saturating.hpp"

#include <algorithm>
#include <cassert>
#include <vector>

namespace ovix::tui {

void split_into(Rect area, Direction direction, std::span<const Constraint> constraints, std::span<Rect> parts) {
  // The last loop writes parts[i] for each constraint, so the spans must match in length.
  assert(parts.size() == constraints.size());
  const bool horizontal = direction == Direction::Horizontal;
  const uint16_t origin = horizontal ? area.x : area.y;
  // The extent that exists on screen: a rectangle reaching past 65535 ends there.
  const uint16_t total = sat_sub(horizontal ? area.right() : area.bottom(), origin);

  std::vector<uint16_t> sizes(constraints.size(), 0);
  uint16_t left = total;
  // Grants no more than is left, so the subtraction cannot wrap and the sizes never add up to more
  // than `total`.
  auto take = [&left](uint16_t want) {
    uint16_t got = std::min(want, left);
    left = static_cast<uint16_t>(left - got);
    return got;
  };
  std::size_t mins = 0;
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    if (constraints[i].kind == Constraint::Kind::Min) {
      sizes[i] = take(constraints[i].value);
      ++mins;
    }
  }
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    if (constraints[i].kind == Constraint::Kind::Length) sizes[i] = take(constraints[i].value);
  }
  if (mins > 0) {
    // For 11 cells and Min 2, Length 3, Min 1, 5 cells are left here: share is 2, odd is 1, and
    // the sizes become 5, 3 and 3.
    const uint16_t share = static_cast<uint16_t>(left / mins);
    std::size_t odd = left % mins;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
      if (constraints[i].kind != Constraint::Kind::Min) continue;
      sizes[i] = sat_add(sat_add(sizes[i], share), odd > 0 ? 1 : 0);
      if (odd > 0) --odd;
    }
  }

  uint16_t pos = origin;
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    parts[i] = horizontal ? Rect{pos, area.y, sizes[i], area.height} : Rect{area.x, pos, area.width, sizes[i]};
    pos = sat_add(pos, sizes[i]);
  }
}

}  // namespace ovix::tui
