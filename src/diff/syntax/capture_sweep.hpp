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

// The same for captures whose names are numbers into `names`. With a window, only the parts of the
// spans inside it, and a span cut by the window's start starts there with the pattern and layer
// of the capture that wins that byte: the spans of consecutive windows, each window swept with
// every capture that covers a byte of it, joined where a window's last span touches the next
// one's first and has its name, are the spans of the whole text.
std::vector<CaptureSpan> sweep_captures(std::vector<RawCapture> captures, std::span<const std::string_view> names,
                                        CaptureWindow window = {});

}  // namespace ovix::diff::syntax
