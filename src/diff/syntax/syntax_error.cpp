/*
 * Produces an error's message by visiting its variant with a local function object that has one
 * overload per alternative. Adding an alternative without an overload here stops the build, so
 * none can go without a text.
 */
#include "diff/syntax/syntax_error.hpp"

#include <fmt/format.h>

namespace ovix::diff::syntax {

std::string SyntaxError::display() const {
  struct Text {
    std::string operator()(const Cancelled&) const { return "syntax preparation was cancelled"; }
    std::string operator()(const QueryCompile& e) const {
      return fmt::format("the {} highlight query failed to compile: {}", git::diff::language_name(e.language),
                         e.message);
    }
    std::string operator()(const GrammarRejected& e) const {
      return fmt::format("the {} parser rejected its bundled grammar", git::diff::language_name(e.language));
    }
    std::string operator()(const NoTree& e) const {
      return fmt::format("the {} parser returned no tree", git::diff::language_name(e.language));
    }
  };
  return std::visit(Text{}, value);
}

}  // namespace ovix::diff::syntax
