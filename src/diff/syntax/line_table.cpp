/*
 * Cuts a text into line ranges and pairs each with its ending and the highlight spans that fall on
 * it, counted from the line's own start. split_lines finds the ranges; line_table then walks lines
 * and spans forward together, which works only because both ascend. spans_for_range answers the
 * same question for one range by binary search. side_input_from_content turns a content state into
 * a plain table or a stated reason for having none.
 */
#include "diff/syntax/line_table.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace ovix::diff::syntax {

using git::diff::ByteRange;
using git::diff::ContentState;
using git::diff::LineEntry;
using git::diff::LineEnding;
using git::diff::LineSpan;
using git::diff::SharedBytes;
using git::diff::SyntaxSide;

namespace {

// Clips the spans from the first one onwards to [start, end) until one starts at or after `end`.
void clip_onto(std::span<const CaptureSpan> spans, std::uint64_t start, std::uint64_t end, std::vector<LineSpan>& out) {
  for (auto it = spans.begin(); it != spans.end() && it->start < end; ++it) {
    // A span 5..12 against the range 8..20 is cut to 8..12 and stored as 0..4.
    const std::uint64_t from = std::max(it->start, start);
    const std::uint64_t to = std::min(it->end, end);
    // The test also protects the unsigned subtraction: a span ending before the range would
    // otherwise wrap to a huge offset.
    if (from < to) out.push_back({it->name, from - start, to - start});
  }
}

}  // namespace

std::vector<ByteRange> split_lines(std::string_view bytes) {
  std::vector<ByteRange> lines;
  std::size_t start = 0;
  for (std::size_t p = bytes.find('\n'); p != std::string_view::npos; p = bytes.find('\n', start)) {
    // The check against start keeps p - 1 from wrapping when the text opens with a line feed.
    // "a\r\n\nb" gives 0..1, 3..3 and 4..5.
    const std::size_t end = (p > start && bytes[p - 1] == '\r') ? p - 1 : p;
    lines.push_back({start, end});
    start = p + 1;
  }
  if (start < bytes.size()) lines.push_back({start, bytes.size()});
  return lines;
}

std::vector<LineSpan> spans_for_range(std::span<const CaptureSpan> spans, std::uint64_t start, std::uint64_t end) {
  std::vector<LineSpan> out;
  // Sorted and disjoint spans have sorted ends too: skip straight to the first that reaches in.
  const auto first = std::ranges::partition_point(spans, [start](const CaptureSpan& span) { return span.end <= start; });
  clip_onto(spans.subspan(static_cast<std::size_t>(first - spans.begin())), start, end, out);
  return out;
}

SyntaxSide line_table(SharedBytes content, std::span<const ByteRange> lines, std::span<const CaptureSpan> spans) {
  if (lines.size() > kLineTableLimit) return {SyntaxSide::TooManyLines{kLineTableLimit}};
  // A null content becomes an empty string, so the view below is valid and the finished table
  // still holds real bytes.
  if (!content) content = std::make_shared<const std::string>();
  const std::string_view text = *content;
  std::vector<LineEntry> entries;
  entries.reserve(lines.size());
  // Kept across lines and only moved forward, so spans already passed are not searched again.
  std::size_t cursor = 0;
  for (const ByteRange& line : lines) {
    LineEntry entry;
    entry.start = line.start;
    entry.end = line.end;
    // A line that was ended has at least its line feed after `end`, so only an unterminated last
    // line can reach the end of the text.
    if (line.end == text.size()) {
      entry.ending = LineEnding::NoNewline;
    } else if (text.substr(line.end, 2) == "\r\n") {
      entry.ending = LineEnding::CrLf;
    } else {
      entry.ending = LineEnding::Lf;
    }
    while (cursor < spans.size() && spans[cursor].end <= line.start) ++cursor;
    // The cursor stays on a span that runs past this line, so the next line gets its share too.
    clip_onto(spans.subspan(cursor), line.start, line.end, entry.spans);
    entries.push_back(std::move(entry));
  }
  // The content is handed over last, because `text` views its bytes throughout the loop.
  return {SyntaxSide::Lines{std::move(content), std::make_shared<const std::vector<LineEntry>>(std::move(entries))}};
}

SyntaxSide line_table(SharedBytes content, std::span<const CaptureSpan> spans) {
  // Splitting comes before the move below, which empties `content`; the ranges are plain offsets
  // and stay valid.
  const std::vector<ByteRange> lines = split_lines(content ? std::string_view(*content) : std::string_view());
  return line_table(std::move(content), lines, spans);
}

SyntaxSide side_input_from_content(const ContentState* state) {
  if (state == nullptr) return {SyntaxSide::Unavailable{"content was not acquired"}};
  // Each std::get below relies on the kind agreeing with the alternative held, and throws if it
  // does not.
  switch (state->kind()) {
    case ContentState::Kind::Text: return line_table(std::get<ContentState::Text>(state->value).bytes, {});
    case ContentState::Kind::Absent: return {SyntaxSide::Absent{}};
    case ContentState::Kind::TooLarge: return {SyntaxSide::TooLarge{std::get<ContentState::TooLarge>(state->value).limit}};
    case ContentState::Kind::Missing: return {SyntaxSide::Unavailable{"content is missing"}};
    case ContentState::Kind::UnavailableForTarget:
      return {SyntaxSide::Unavailable{"content is unavailable for this diff target"}};
    case ContentState::Kind::Error: return {SyntaxSide::Unavailable{std::get<ContentState::Error>(state->value).message}};
  }
  return {SyntaxSide::Unavailable{"content was not acquired"}};
}

}  // namespace ovix::diff::syntax
