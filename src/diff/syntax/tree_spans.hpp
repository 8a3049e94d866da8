#pragma once

// The spans of one parsed tree under one query, the capture walk shared out over windows of the
// text. On a large file the walk costs more than half as much as the parse, and the windows are
// independent: each is walked by a cursor of its own on a copy of the tree (a tree is read by
// one thread at a time; a copy shares its nodes), and a span that crosses from one window into
// the next is joined again from its two pieces.

#include <cstddef>
#include <string_view>
#include <vector>

#include "diff/syntax/capture_span.hpp"
#include "diff/syntax/highlight_config.hpp"

struct TSTree;

namespace ovix::diff::syntax {

// How many windows the walk of a text of `bytes` is shared out over: one per 64 KiB, at most four
// and at most as many as the processors this thread may run on.
std::size_t span_windows(std::size_t bytes);

// The sweep of every capture of `tree` (the parse of `text`) under `config` as layer 0, the same
// spans for any number of windows. One window walks the whole tree on the calling thread; with
// more, the text is cut into that many windows of about equal bytes, the first walked on the
// calling thread and each other one on a helper thread joined before the call returns (the
// calling thread walks those no thread could be started for).
std::vector<CaptureSpan> tree_spans(const HighlightConfig& config, const TSTree& tree, std::string_view text,
                                    std::size_t windows);

}  // namespace ovix::diff::syntax
