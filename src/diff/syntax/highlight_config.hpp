#pragma once

// One compiled highlight query. Built once per language and process (highlight_cache.hpp), then
// read by many highlight runs at once, each with its own cursor: nothing in it changes after it
// is built.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diff/syntax/syntax_error.hpp"
#include "diff/syntax/text_predicate.hpp"

struct TSLanguage;
struct TSQuery;

namespace ovix::diff::syntax {

struct QueryDelete {
  void operator()(TSQuery* query) const noexcept;
};

struct HighlightConfig {
  std::unique_ptr<TSQuery, QueryDelete> query;
  // The capture names in capture-number order, so a capture number indexes the list.
  std::vector<std::string> capture_names;
  // The evaluated text predicates of each pattern, by pattern number.
  std::vector<std::vector<TextPredicate>> predicates;

  std::uint32_t pattern_count() const;
};

// Compiles `text` against `grammar`. The language only names the failure: QueryCompile with the
// position and kind of the first error ("Invalid node type at line 3, column 14") or the
// regular expression that would not compile; GrammarRejected when there is no grammar.
std::expected<HighlightConfig, SyntaxError> compile_highlight_query(Language language, const TSLanguage* grammar,
                                                                    std::string_view text);

}  // namespace ovix::diff::syntax
