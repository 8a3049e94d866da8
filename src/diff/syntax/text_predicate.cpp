/*
 * Reads the text conditions of a query pattern and tests them against a node's text. The library
 * supplies them as one flat list of steps, which raw_predicates cuts into names with arguments.
 * read_text_predicates keeps those whose name and argument shape it knows and compiles their
 * expressions once, so that holds_for can run repeatedly without the query.
 */
#include "diff/syntax/text_predicate.hpp"

#include <re2/re2.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <optional>
#include <span>

namespace ovix::diff::syntax {

namespace {

// One predicate as the query holds it: a name, then captures and strings.
struct RawPredicate {
  // Views memory owned by the query, so it must not outlive it.
  std::string_view name;
  std::vector<TSQueryPredicateStep> arguments;
};

std::string_view string_value(const TSQuery& query, std::uint32_t id) {
  std::uint32_t length = 0;
  const char* value = ts_query_string_value_for_id(&query, id, &length);
  return {value, length};
}

std::vector<RawPredicate> raw_predicates(const TSQuery& query, std::uint32_t pattern) {
  std::uint32_t count = 0;
  const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(&query, pattern, &count);
  std::vector<RawPredicate> out;
  std::optional<RawPredicate> current;
  // The steps string "eq?", capture, string "x", done become one predicate named "eq?" with two
  // arguments.
  for (const TSQueryPredicateStep& step : std::span(steps, count)) {
    if (step.type == TSQueryPredicateStepTypeDone) {
      if (current) out.push_back(std::move(*current));
      // A moved-from optional still counts as holding a value; without the reset the next name
      // would be taken for an argument.
      current.reset();
    } else if (!current) {
      // The library guarantees a predicate starts with its name, a string.
      current = RawPredicate{string_value(query, step.value_id), {}};
    } else {
      current->arguments.push_back(step);
    }
  }
  return out;
}

// The (capture, string...) shape every evaluated predicate has; anything else is not ours.
bool capture_then_strings(const RawPredicate& raw, std::size_t min_strings, std::size_t max_strings) {
  // The empty check comes first: it makes reading the first argument valid and keeps the count
  // below from wrapping.
  if (raw.arguments.empty() || raw.arguments[0].type != TSQueryPredicateStepTypeCapture) return false;
  const std::size_t strings = raw.arguments.size() - 1;
  if (strings < min_strings || strings > max_strings) return false;
  return std::all_of(raw.arguments.begin() + 1, raw.arguments.end(),
                     [](const TSQueryPredicateStep& step) { return step.type == TSQueryPredicateStepTypeString; });
}

}  // namespace

bool TextPredicate::holds_for(std::string_view node_text) const {
  switch (kind) {
    // Reading the first string relies on the reader accepting this kind only with exactly one.
    case Kind::Eq: return node_text == strings.front();
    // The expression may match anywhere in the text unless it anchors itself: "b" holds for "abc".
    case Kind::Match: return re2::RE2::PartialMatch(node_text, *regex);
    case Kind::AnyOf: return std::find(strings.begin(), strings.end(), node_text) != strings.end();
  }
  return true;
}

std::expected<std::vector<TextPredicate>, std::string> read_text_predicates(const TSQuery& query,
                                                                            std::uint32_t pattern) {
  std::vector<TextPredicate> out;
  for (const RawPredicate& raw : raw_predicates(query, pattern)) {
    TextPredicate predicate;
    if (raw.name == "eq?" && capture_then_strings(raw, 1, 1)) {
      predicate.kind = TextPredicate::Kind::Eq;
    } else if (raw.name == "match?" && capture_then_strings(raw, 1, 1)) {
      // A single string is required here because it becomes the expression compiled below.
      predicate.kind = TextPredicate::Kind::Match;
    } else if (raw.name == "any-of?" && capture_then_strings(raw, 1, SIZE_MAX)) {
      predicate.kind = TextPredicate::Kind::AnyOf;
    } else {
      // A predicate with another name or shape, such as "eq?" between two captures, is left out of
      // the result and raises no error.
      continue;
    }
    predicate.capture = raw.arguments[0].value_id;
    for (std::size_t i = 1; i < raw.arguments.size(); ++i) {
      predicate.strings.emplace_back(string_value(query, raw.arguments[i].value_id));
    }
    if (predicate.kind == TextPredicate::Kind::Match) {
      re2::RE2::Options options;
      // A bad expression is reported through the returned error, so the library's own logging is
      // turned off.
      options.set_log_errors(false);
      auto regex = std::make_shared<const re2::RE2>(predicate.strings.front(), options);
      // The library records a bad expression in the object instead of throwing, so it must be
      // checked before use. One failure rejects the whole pattern's list.
      if (!regex->ok()) {
        return std::unexpected("Invalid regular expression \"" + predicate.strings.front() + "\": " + regex->error());
      }
      predicate.regex = std::move(regex);
    }
    out.push_back(std::move(predicate));
  }
  return out;
}

}  // namespace ovix::diff::syntax
