#pragma once

// Overlapping raw captures to disjoint spans. Inside a covered region the innermost capture
// colours each segment: the one that started last, of those the shortest, then the inline layer
// over the block layer, a later pattern over an earlier one, and of two captures of one node by
// one pattern the one collected later. Neighbouring segments of one name become one span.

#include <span>
#include <string_view>
#include <vector>

#include "diff/syntax/capture_span.hpp"

namespace ovix::diff::syntax {

// `captures` in collection order. The result is sorted by start, disjoint, each start < end; a
// span's pattern and layer are those of the capture that won its first segment. Costs one sort
// and a linear walk.
std::vector<CaptureSpan> sweep_captures(std::vector<CaptureSpan> captures);

// The same for captures whose names are numbers into `names`.
std::vector<CaptureSpan> sweep_captures(std::vector<RawCapture> captures, std::span<const std::string_view> names);

}  // namespace ovix::diff::syntax
