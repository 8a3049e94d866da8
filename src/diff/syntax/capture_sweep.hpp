#pragma once

// Overlapping raw captures to disjoint spans. Inside a covered region the innermost capture
// colours each segment: the one that started last, of those the shortest, then the inline layer
// over the block layer, a later pattern over an earlier one, and of two captures of one node by
// one pattern the one collected later. Neighbouring segments of one name become one span.

#include <vector>

#include "diff/syntax/capture_span.hpp"

namespace ovix::diff::syntax {

// `captures` in collection order. The result is sorted by start, disjoint, each start < end; a
// span's pattern and layer are those of the capture that won its first segment. Costs the sort
// plus one heap push and at most one pop per capture.
std::vector<CaptureSpan> sweep_captures(std::vector<CaptureSpan> captures);

}  // namespace ovix::diff::syntax
