#include "diff/syntax/highlight_source.hpp"

#include "diff/syntax/capture_sweep.hpp"
#include "diff/syntax/collect_captures.hpp"
#include "diff/syntax/highlight_cache.hpp"
#include "diff/syntax/markdown_parse.hpp"

namespace ovix::diff::syntax {

namespace {

std::expected<std::vector<CaptureSpan>, SyntaxError> markdown_captures(const CompiledLanguage& compiled,
                                                                       std::string_view text) {
  auto trees = parse_markdown(compiled.grammar, compiled.inline_grammar, text);
  if (!trees) return std::unexpected(std::move(trees.error()));
  std::vector<CaptureSpan> captures;
  collect_captures(compiled.main, *trees->block, text, 0, captures);
  for (const TreeHandle& tree : trees->inlines) collect_captures(*compiled.inline_layer, *tree, text, 1, captures);
  return captures;
}

std::expected<std::vector<CaptureSpan>, SyntaxError> tree_captures(Language language, const CompiledLanguage& compiled,
                                                                   std::string_view text) {
  const ParserHandle parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), compiled.grammar)) {
    return std::unexpected(SyntaxError{SyntaxError::GrammarRejected{language}});
  }
  const TreeHandle tree = parse_text(*parser, text);
  if (!tree) return std::unexpected(SyntaxError{SyntaxError::NoTree{language}});
  std::vector<CaptureSpan> captures;
  collect_captures(compiled.main, *tree, text, 0, captures);
  return captures;
}

}  // namespace

std::expected<std::vector<CaptureSpan>, SyntaxError> highlight_source(Language language, std::string_view text) {
  // The shared reference keeps the queries alive past the cache's lock, which get() released.
  const auto compiled = highlight_configs().get(language);
  if (!compiled) return std::unexpected(compiled.error());
  auto captures =
      (*compiled)->inline_layer ? markdown_captures(**compiled, text) : tree_captures(language, **compiled, text);
  if (!captures) return std::unexpected(std::move(captures.error()));
  return sweep_captures(std::move(*captures));
}

}  // namespace ovix::diff::syntax
