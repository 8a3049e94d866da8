#include "diff/syntax/collect_captures.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "diff/syntax/parse_handles.hpp"

namespace ovix::diff::syntax {

namespace {

std::string_view node_text(TSNode node, std::string_view source) {
  const std::uint32_t start = ts_node_start_byte(node);
  const std::uint32_t end = ts_node_end_byte(node);
  return source.substr(start, end - start);
}

// Every node of each predicate's capture passes; a capture with no node in the match passes.
bool predicates_hold(std::span<const TextPredicate> predicates, std::span<const TSQueryCapture> captures,
                     std::string_view source) {
  for (const TextPredicate& predicate : predicates) {
    for (const TSQueryCapture& capture : captures) {
      if (capture.index == predicate.capture && !predicate.holds_for(node_text(capture.node, source))) return false;
    }
  }
  return true;
}

}  // namespace

void collect_captures(const HighlightConfig& config, const TSTree& tree, std::string_view source, std::uint8_t layer,
                      std::uint32_t name_base, std::vector<RawCapture>& out, CaptureWindow window) {
  if (window.start >= window.end) return;
  const QueryCursorHandle cursor(ts_query_cursor_new());
  // Trees hold at most 4 GiB, so offsets fit the library's; its end of 0 would mean no end, but a
  // window that is not empty ends after 0.
  constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint32_t>::max();
  if (window.start > 0 || window.end < kNoEnd) {
    ts_query_cursor_set_byte_range(cursor.get(), static_cast<std::uint32_t>(std::min(window.start, kNoEnd)),
                                   static_cast<std::uint32_t>(std::min(window.end, kNoEnd)));
  }
  ts_query_cursor_exec(cursor.get(), config.query.get(), ts_tree_root_node(&tree));
  TSQueryMatch match;
  while (ts_query_cursor_next_match(cursor.get(), &match)) {
    const std::span<const TSQueryCapture> captures(match.captures, match.capture_count);
    if (!predicates_hold(config.predicates[match.pattern_index], captures, source)) continue;
    for (const TSQueryCapture& capture : captures) {
      out.push_back(RawCapture{ts_node_start_byte(capture.node), ts_node_end_byte(capture.node), match.pattern_index,
                               name_base + capture.index, layer});
    }
  }
}

}  // namespace ovix::diff::syntax
