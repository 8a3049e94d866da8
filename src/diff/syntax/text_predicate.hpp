#pragma once

// The text predicates of a highlight query pattern. The parsing library only reports them; we
// evaluate `#eq?`, `#match?` and `#any-of?` ourselves. Every other predicate (`#is-not?`, say)
// is a property for other tools and never rejects a match.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TSQuery;

namespace re2 {
class RE2;
}

namespace ovix::diff::syntax {

struct TextPredicate {
  enum class Kind : std::uint8_t {
    Eq,     // every node of the capture has exactly strings[0] as its text
    Match,  // the text of every node of the capture contains a match of `regex`
    AnyOf,  // the text of every node of the capture is one of `strings`
  };
  Kind kind = Kind::Eq;
  std::uint32_t capture = 0;         // the capture number
  std::vector<std::string> strings;  // Match: the expression as written
  std::shared_ptr<const re2::RE2> regex;

  // Whether one node's text passes.
  bool holds_for(std::string_view node_text) const;
};

// The text predicates of one pattern, in the order written, with every `#match?` expression
// compiled. An expression the regular-expression engine refuses is an error, in words.
std::expected<std::vector<TextPredicate>, std::string> read_text_predicates(const TSQuery& query,
                                                                            std::uint32_t pattern);

}  // namespace ovix::diff::syntax
