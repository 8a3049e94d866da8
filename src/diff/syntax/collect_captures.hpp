#pragma once

// The raw captures of one syntax tree under one compiled query.

#include <cstdint>
#include <string_view>
#include <vector>

#include "diff/syntax/capture_span.hpp"
#include "diff/syntax/highlight_config.hpp"

struct TSTree;

namespace ovix::diff::syntax {

// Appends to `out`, in the order the query cursor reports matches and, within a match, in its
// capture order, every capture of every match whose text predicates hold over `source`. The
// cursor covers the whole tree, or only the matches whose pattern's nodes reach into `window`,
// with no match limit: every capture that covers a byte of the window is among them, and so
// are the other captures of their matches. Node offsets are offsets into `source`; a capture's
// name is `name_base` plus its capture number (config.capture_names).
void collect_captures(const HighlightConfig& config, const TSTree& tree, std::string_view source, std::uint8_t layer,
                      std::uint32_t name_base, std::vector<RawCapture>& out, CaptureWindow window = {});

}  // namespace ovix::diff::syntax
