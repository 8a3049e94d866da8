#include "diff/syntax/capture_sweep.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace ovix::diff::syntax {

namespace {

// The sweep over captures named by `name_of(capture.name)`.
template <typename NameOf>
std::vector<CaptureSpan> sweep(std::vector<RawCapture> captures, const NameOf& name_of, CaptureWindow window) {
  // Zero-width nodes colour nothing.
  std::erase_if(captures, [](const RawCapture& c) { return c.start >= c.end; });
  // Sorted, a capture's position is its rank: later start, then shorter, higher layer, later
  // pattern, and among equals the later collected (the sort is stable) ranks higher.
  const auto before = [](const RawCapture& a, const RawCapture& b) {
    return std::tuple(a.start, b.end, a.layer, a.pattern) < std::tuple(b.start, a.end, b.layer, b.pattern);
  };
  if (!std::is_sorted(captures.begin(), captures.end(), before)) {
    std::stable_sort(captures.begin(), captures.end(), before);
  }

  // The candidates covering the current position, by rank. Captures come in rank order, so each
  // one joins above all others: the stack's top is the winner. An ended candidate is dropped
  // when it surfaces; below a live top it does no harm. The winner changes only where a capture
  // starts or the top ends, so the walk visits just those positions.
  std::vector<std::size_t> live;
  std::vector<CaptureSpan> out;
  // Rarely all used, and pages never written are never touched: one allocation, no regrowth.
  out.reserve(captures.size());
  std::uint32_t last_name = 0;  // the name number of out.back()
  std::size_t next = 0;
  std::uint64_t at = 0;
  while (next < captures.size() || !live.empty()) {
    if (live.empty()) at = captures[next].start;
    if (at >= window.end) break;
    while (next < captures.size() && captures[next].start <= at) live.push_back(next++);
    while (!live.empty() && captures[live.back()].end <= at) live.pop_back();
    if (live.empty()) continue;
    const RawCapture& winner = captures[live.back()];
    const std::uint64_t until = next < captures.size() ? std::min(winner.end, captures[next].start) : winner.end;
    const std::uint64_t from = std::max(at, window.start);
    const std::uint64_t to = std::min(until, window.end);
    at = until;
    if (from >= to) continue;
    if (!out.empty() && out.back().end == from &&
        (last_name == winner.name || name_of(last_name) == name_of(winner.name))) {
      out.back().end = to;
    } else {
      out.push_back(CaptureSpan{std::string(name_of(winner.name)), from, to, winner.pattern, winner.layer});
      last_name = winner.name;
    }
  }
  return out;
}

}  // namespace

std::vector<CaptureSpan> sweep_captures(std::vector<RawCapture> captures, std::span<const std::string_view> names,
                                        CaptureWindow window) {
  return sweep(
      std::move(captures), [names](std::uint32_t name) { return names[name]; }, window);
}

std::vector<CaptureSpan> sweep_captures(std::vector<CaptureSpan> captures) {
  // Each capture's name number is its own position.
  std::vector<RawCapture> raw;
  raw.reserve(captures.size());
  for (const CaptureSpan& c : captures) {
    raw.push_back(RawCapture{c.start, c.end, c.pattern, static_cast<std::uint32_t>(raw.size()), c.layer});
  }
  return sweep(std::move(raw), [&captures](std::uint32_t name) -> std::string_view { return captures[name].name; }, {});
}

}  // namespace ovix::diff::syntax
