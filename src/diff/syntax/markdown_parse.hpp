#pragma once

// Markdown in two layers: the block grammar over the whole document, then the inline grammar
// once for every `inline` node of the block tree, over the whole document restricted to that
// node's text. The inline trees' offsets are therefore offsets into the whole text.

#include <expected>
#include <string_view>
#include <vector>

#include "diff/syntax/parse_handles.hpp"
#include "diff/syntax/syntax_error.hpp"

namespace ovix::diff::syntax {

struct MarkdownTrees {
  TreeHandle block;
  std::vector<TreeHandle> inlines;  // in document order of their `inline` nodes
};

// GrammarRejected when a parser refuses a grammar, NoTree when any parse gives no tree; both
// for Markdown.
std::expected<MarkdownTrees, SyntaxError> parse_markdown(const TSLanguage* block_grammar,
                                                         const TSLanguage* inline_grammar, std::string_view text);

// The ranges an `inline` node's text is parsed in: its range with the named children after the
// first cut out (the continuation markers of block quotes and lists on later lines).
std::vector<TSRange> inline_ranges(TSNode inline_node);

}  // namespace ovix::diff::syntax
