/*
 * Runs one parser over the text for its block structure, then a second over the pieces that
 * inline_nodes finds in the resulting tree. inline_ranges computes the bytes of each piece, and
 * the second parser is restricted to them before each run. The collected nodes point into the
 * block tree, which must therefore stay alive through the loop. The first failure discards every
 * tree built so far.
 */
#include "diff/syntax/markdown_parse.hpp"

#include <cstring>

namespace ovix::diff::syntax {

namespace {

// Pre-order, not descending into `inline` nodes (they hold only continuation markers).
std::vector<TSNode> inline_nodes(TSNode root) {
  std::vector<TSNode> out;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  // An explicit cursor walk instead of recursion, so deeply nested documents do not use up the
  // call stack.
  for (bool more = true; more;) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const bool is_inline = std::strcmp(ts_node_type(node), "inline") == 0;
    if (is_inline) out.push_back(node);
    // On a leaf the move to a child fails and leaves the cursor in place, so control falls through
    // to the sibling search.
    if (!is_inline && ts_tree_cursor_goto_first_child(&cursor)) continue;
    // Next sibling here, or of the nearest ancestor that has one.
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      // Having no parent means the walk is back at its starting node, with nothing left to visit.
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  return out;
}

TSRange between(TSPoint start_point, std::uint32_t start_byte, TSNode until) {
  return TSRange{start_point, ts_node_start_point(until), start_byte, ts_node_start_byte(until)};
}

}  // namespace

std::vector<TSRange> inline_ranges(TSNode inline_node) {
  std::vector<TSRange> ranges;
  // The part not yet emitted: its start moves past each cut while its end stays fixed. A node at
  // 2..20 with a cut at 8..10 yields 2..8 and 10..20.
  TSRange rest{ts_node_start_point(inline_node), ts_node_end_point(inline_node), ts_node_start_byte(inline_node),
               ts_node_end_byte(inline_node)};
  const std::uint32_t children = ts_node_child_count(inline_node);
  for (std::uint32_t i = 1; i < children; ++i) {
    const TSNode child = ts_node_child(inline_node, i);
    if (!ts_node_is_named(child)) continue;
    ranges.push_back(between(rest.start_point, rest.start_byte, child));
    rest.start_point = ts_node_end_point(child);
    rest.start_byte = ts_node_end_byte(child);
  }
  // Added even when nothing was cut, so the list is never empty; the library takes an empty list
  // to mean the whole document.
  ranges.push_back(rest);
  return ranges;
}

std::expected<MarkdownTrees, SyntaxError> parse_markdown(const TSLanguage* block_grammar,
                                                         const TSLanguage* inline_grammar, std::string_view text) {
  const auto failed = [](auto error) { return std::unexpected(SyntaxError{error}); };
  const ParserHandle block_parser(ts_parser_new());
  const ParserHandle inline_parser(ts_parser_new());
  if (!ts_parser_set_language(block_parser.get(), block_grammar) ||
      !ts_parser_set_language(inline_parser.get(), inline_grammar)) {
    return failed(SyntaxError::GrammarRejected{Language::Markdown});
  }
  MarkdownTrees trees;
  trees.block = parse_text(*block_parser, text);
  if (!trees.block) return failed(SyntaxError::NoTree{Language::Markdown});
  for (TSNode node : inline_nodes(ts_tree_root_node(trees.block.get()))) {
    const std::vector<TSRange> ranges = inline_ranges(node);
    // The parser keeps its ranges between parses, so they are replaced for each node. The call
    // fails if they overlap or are out of order.
    if (!ts_parser_set_included_ranges(inline_parser.get(), ranges.data(), static_cast<std::uint32_t>(ranges.size()))) {
      return failed(SyntaxError::NoTree{Language::Markdown});
    }
    TreeHandle tree = parse_text(*inline_parser, text);
    if (!tree) return failed(SyntaxError::NoTree{Language::Markdown});
    trees.inlines.push_back(std::move(tree));
  }
  return trees;
}

}  // namespace ovix::diff::syntax
