#pragma once

// One whole text of a known language to highlight spans. Every call parses from scratch with a
// parser of its own (nothing is reused between calls) and shares only the compiled queries of
// the process-wide cache, whose lock it releases before parsing: calls run side by side. A
// large text's capture walk is shared out over helper threads (tree_spans.hpp), joined before
// the call returns.

#include <expected>
#include <string_view>
#include <vector>

#include "diff/syntax/capture_span.hpp"
#include "diff/syntax/syntax_error.hpp"

namespace ovix::diff::syntax {

// `text` must be valid UTF-8; callers check. The spans are sorted, disjoint, each start < end.
// Failures: the cache's (QueryCompile, GrammarRejected for a language without a grammar),
// GrammarRejected when the parser refuses the grammar, NoTree when a parse gives no tree.
std::expected<std::vector<CaptureSpan>, SyntaxError> highlight_source(Language language, std::string_view text);

}  // namespace ovix::diff::syntax
