#include "diff/syntax/tree_spans.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>
#include <utility>

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/collect_captures.hpp"
#include "diff/syntax/parse_handles.hpp"
#include "platform/processors.hpp"
#include "platform/side_by_side.hpp"

namespace ovix::diff::syntax {

namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;
constexpr std::size_t kMostWindows = 4;

// Every capture covering a byte of the window is collected, so each byte has the winner it has
// in the whole text.
std::vector<CaptureSpan> window_spans(const HighlightConfig& config, const TSTree& tree, std::string_view text,
                                      std::span<const std::string_view> names, CaptureWindow window) {
  std::vector<RawCapture> captures;
  collect_captures(config, tree, text, 0, 0, captures, window);
  return sweep_captures(std::move(captures), names, window);
}

}  // namespace

std::size_t span_windows(std::size_t bytes) {
  return std::clamp<std::size_t>(bytes / kWindowBytes, 1, std::min(kMostWindows, platform::usable_processors()));
}

std::vector<CaptureSpan> tree_spans(const HighlightConfig& config, const TSTree& tree, std::string_view text,
                                    std::size_t windows) {
  const std::vector<std::string_view> names(config.capture_names.begin(), config.capture_names.end());
  // No window is empty.
  windows = std::clamp<std::size_t>(windows, 1, std::max<std::size_t>(text.size(), 1));
  if (windows == 1) return window_spans(config, tree, text, names, {});

  const auto bound = [&](std::size_t i) -> std::uint64_t { return text.size() * i / windows; };
  std::vector<std::vector<CaptureSpan>> parts(windows);
  const auto walk = [&](std::size_t i, const TSTree& walked) {
    parts[i] = window_spans(config, walked, text, names, {bound(i), bound(i + 1)});
  };
  // Made here, before any helper reads the tree.
  std::vector<TreeHandle> copies;
  copies.reserve(windows - 1);
  for (std::size_t i = 1; i < windows; ++i) copies.emplace_back(ts_tree_copy(&tree));
  // The first window on the calling thread, the others on helpers, each on a copy of its own.
  std::vector<std::function<void()>> tasks;
  tasks.reserve(windows);
  for (std::size_t i = 1; i < windows; ++i) tasks.emplace_back([&, i] { walk(i, *copies[i - 1]); });
  tasks.emplace_back([&] { walk(0, tree); });
  platform::run_side_by_side(tasks);

  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  std::vector<CaptureSpan> out;
  out.reserve(total);
  for (auto& part : parts) {
    auto first = part.begin();
    // A span a window's start cut goes on from the window before, with that piece's pattern.
    if (first != part.end() && !out.empty() && out.back().end == first->start && out.back().name == first->name) {
      out.back().end = first->end;
      ++first;
    }
    out.insert(out.end(), std::make_move_iterator(first), std::make_move_iterator(part.end()));
  }
  return out;
}

}  // namespace ovix::diff::syntax
