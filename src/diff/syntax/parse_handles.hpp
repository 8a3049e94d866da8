#pragma once

// Owning handles for the parsing library's objects, and the one way a text is handed to it: as
// one buffer through the read callback, never copied.

#include <tree_sitter/api.h>

#include <memory>
#include <string_view>

namespace ovix::diff::syntax {

struct ParserDelete {
  void operator()(TSParser* parser) const noexcept { ts_parser_delete(parser); }
};
struct TreeDelete {
  void operator()(TSTree* tree) const noexcept { ts_tree_delete(tree); }
};
struct QueryCursorDelete {
  void operator()(TSQueryCursor* cursor) const noexcept { ts_query_cursor_delete(cursor); }
};

using ParserHandle = std::unique_ptr<TSParser, ParserDelete>;
using TreeHandle = std::unique_ptr<TSTree, TreeDelete>;
using QueryCursorHandle = std::unique_ptr<TSQueryCursor, QueryCursorDelete>;

// Parses the whole of `text` with no previous tree, honouring the parser's included ranges.
// None when the parser gives no tree. `text` must stay alive while the call runs only.
TreeHandle parse_text(TSParser& parser, std::string_view text);

}  // namespace ovix::diff::syntax
