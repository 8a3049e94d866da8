#include "diff/syntax/capture_sweep.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <tuple>

namespace ovix::diff::syntax {

std::vector<CaptureSpan> sweep_captures(std::vector<CaptureSpan> captures) {
  // Zero-width nodes colour nothing.
  std::erase_if(captures, [](const CaptureSpan& c) { return c.start >= c.end; });
  std::stable_sort(captures.begin(), captures.end(), [](const CaptureSpan& a, const CaptureSpan& b) {
    return std::tuple(a.start, b.end, a.layer, a.pattern) < std::tuple(b.start, a.end, b.layer, b.pattern);
  });

  std::vector<std::uint64_t> boundaries;
  boundaries.reserve(captures.size() * 2);
  for (const CaptureSpan& c : captures) {
    boundaries.push_back(c.start);
    boundaries.push_back(c.end);
  }
  std::sort(boundaries.begin(), boundaries.end());
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

  // The top is the candidate that started last, then the shortest, the higher layer, the later
  // pattern, the later in sorted order (which keeps collection order among equals).
  const auto lower = [&captures](std::size_t a, std::size_t b) {
    const CaptureSpan& x = captures[a];
    const CaptureSpan& y = captures[b];
    return std::tuple(x.start, y.end, x.layer, x.pattern, a) < std::tuple(y.start, x.end, y.layer, y.pattern, b);
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(lower)> heap(lower);

  std::vector<CaptureSpan> out;
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
    const std::uint64_t b = boundaries[k];
    const std::uint64_t n = boundaries[k + 1];
    while (next < captures.size() && captures[next].start <= b) heap.push(next++);
    // An ended candidate is dropped when it surfaces; below a live top it does no harm.
    while (!heap.empty() && captures[heap.top()].end <= b) heap.pop();
    if (heap.empty()) continue;
    const CaptureSpan& winner = captures[heap.top()];
    if (!out.empty() && out.back().end == b && out.back().name == winner.name) {
      out.back().end = n;
    } else {
      out.push_back(CaptureSpan{winner.name, b, n, winner.pattern, winner.layer});
    }
  }
  return out;
}

}  // namespace ovix::diff::syntax
