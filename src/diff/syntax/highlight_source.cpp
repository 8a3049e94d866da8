/*
 * Takes a language's compiled queries from the cache and follows one of two routes. Without an
 * inline layer, the text is parsed to one tree and tree_spans makes the spans over windows of it.
 * With one, the block tree and the inline trees are parsed, their captures gathered in a single
 * list with a shared name table, and the list swept once.
 */
#include "diff/syntax/highlight_source.hpp"

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/collect_captures.hpp"
#include "diff/syntax/highlight_cache.hpp"
#include "diff/syntax/markdown_parse.hpp"
#include "diff/syntax/tree_spans.hpp"

namespace ovix::diff::syntax {

namespace {

// The raw captures of a text with the names their numbers stand for.
struct Collected {
  std::vector<RawCapture> captures;
  // Views of the strings in the compiled queries, so a Collected must not outlive its
  // CompiledLanguage.
  std::vector<std::string_view> names;
};

void add_names(const HighlightConfig& config, std::vector<std::string_view>& names) {
  names.insert(names.end(), config.capture_names.begin(), config.capture_names.end());
}

// Dereferences inline_layer unchecked; highlight_source calls this only after finding it set.
std::expected<Collected, SyntaxError> markdown_captures(const CompiledLanguage& compiled, std::string_view text) {
  auto trees = parse_markdown(compiled.grammar, compiled.inline_grammar, text);
  if (!trees) return std::unexpected(std::move(trees.error()));
  Collected collected;
  add_names(compiled.main, collected.names);
  // Must be read between the two add_names calls, when the table holds the block names alone. With
  // 10 block names, inline capture 3 is stored as name 13.
  const auto inline_base = static_cast<std::uint32_t>(collected.names.size());
  add_names(*compiled.inline_layer, collected.names);
  // Block captures go in as layer 0 and inline ones as layer 1, which lets the inline capture win
  // where both start and length are equal.
  collect_captures(compiled.main, *trees->block, text, 0, 0, collected.captures);
  for (const TreeHandle& tree : trees->inlines) {
    collect_captures(*compiled.inline_layer, *tree, text, 1, inline_base, collected.captures);
  }
  return collected;
}

std::expected<std::vector<CaptureSpan>, SyntaxError> whole_tree_spans(Language language,
                                                                      const CompiledLanguage& compiled,
                                                                      std::string_view text) {
  const ParserHandle parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), compiled.grammar)) {
    return std::unexpected(SyntaxError{SyntaxError::GrammarRejected{language}});
  }
  const TreeHandle tree = parse_text(*parser, text);
  if (!tree) return std::unexpected(SyntaxError{SyntaxError::NoTree{language}});
  return tree_spans(compiled.main, *tree, text, span_windows(text.size()));
}

}  // namespace

std::expected<std::vector<CaptureSpan>, SyntaxError> highlight_source(Language language, std::string_view text) {
  // The shared reference keeps the queries alive past the cache's lock, which get() released,
  // and with them the names the raw captures point at.
  const auto compiled = highlight_configs().get(language);
  // `compiled` is const, so the error is copied out here, not moved.
  if (!compiled) return std::unexpected(compiled.error());
  if (!(*compiled)->inline_layer) return whole_tree_spans(language, **compiled, text);
  auto collected = markdown_captures(**compiled, text);
  if (!collected) return std::unexpected(std::move(collected.error()));
  return sweep_captures(std::move(collected->captures), collected->names);
}

}  // namespace ovix::diff::syntax
