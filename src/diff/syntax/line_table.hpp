#pragma once

// A whole side of a file as the whole-file view draws it: its lines with the highlight spans that
// fall on each. The table shares the content bytes (never copies them) and is frozen once built.

#include <cstdint>
#include <span>
#include <vector>

#include "diff/syntax/capture_span.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::diff::syntax {

// A line table holds at most this many lines; a longer text is `TooManyLines`.
inline constexpr std::uint64_t kLineTableLimit = 50'000;

// The [start, end) of each line, terminator excluded: a line feed ends a line, and one carriage
// return before it is not part of the line. The rest after the last line feed is one more line
// when not empty, any carriage return kept. Empty input has no lines.
std::vector<git::diff::ByteRange> split_lines(std::string_view bytes);

// `spans` (sorted, disjoint, as highlighting gives them) clipped to [start, end) and made
// relative to `start`; empty clips are left out.
std::vector<git::diff::LineSpan> spans_for_range(std::span<const CaptureSpan> spans, std::uint64_t start,
                                                 std::uint64_t end);

// `Lines` over the shared content with each line's share of `spans` (sorted, disjoint; a span over
// several lines is clipped onto each), or `TooManyLines` above the limit. `lines` must be
// split_lines of the content; the second form splits itself.
git::diff::SyntaxSide line_table(git::diff::SharedBytes content, std::span<const git::diff::ByteRange> lines,
                                 std::span<const CaptureSpan> spans);
git::diff::SyntaxSide line_table(git::diff::SharedBytes content, std::span<const CaptureSpan> spans);

// The side a content state gives without highlighting: a text becomes a plain line table, the
// rest says why there is none. `state` is null when the file has no whole-content entry.
git::diff::SyntaxSide side_input_from_content(const git::diff::ContentState* state);

}  // namespace ovix::diff::syntax
