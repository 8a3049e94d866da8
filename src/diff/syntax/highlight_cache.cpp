/*
 * Serves compiled queries from an array with one slot per language. get() holds the lock
 * throughout: it looks in the slot, and on a miss composes the texts through source_ and passes
 * them to compile(), which finishes the whole result before anything reaches the slot.
 */
#include "diff/syntax/highlight_cache.hpp"

#include <utility>

namespace ovix::diff::syntax {

namespace {

std::expected<std::shared_ptr<const CompiledLanguage>, SyntaxError> compile(Language language,
                                                                            const LanguageQueries& queries) {
  auto main = compile_highlight_query(language, queries.main.grammar, queries.main.query);
  if (!main) return std::unexpected(std::move(main.error()));
  auto compiled = std::make_shared<CompiledLanguage>();
  compiled->grammar = queries.main.grammar;
  compiled->main = std::move(*main);
  if (queries.inline_layer) {
    auto inline_layer = compile_highlight_query(language, queries.inline_layer->grammar, queries.inline_layer->query);
    // The main query already compiled is dropped with `compiled` here, so no caller sees a
    // Markdown entry that lacks its inline half.
    if (!inline_layer) return std::unexpected(std::move(inline_layer.error()));
    compiled->inline_grammar = queries.inline_layer->grammar;
    compiled->inline_layer = std::move(*inline_layer);
  }
  return compiled;
}

}  // namespace

HighlightCache::HighlightCache(QueriesSource source) : source_(std::move(source)) {}

std::expected<std::shared_ptr<const CompiledLanguage>, SyntaxError> HighlightCache::get(Language language) {
  auto entries = entries_.lock();
  if (!entries) return std::unexpected(SyntaxError{SyntaxError::QueryCompile{language, std::move(entries.error())}});
  // A reference into the locked array, so the assignment below fills the entry itself; it must not
  // be used once `entries` is gone.
  std::shared_ptr<const CompiledLanguage>& slot = (**entries)[static_cast<std::size_t>(language)];
  if (slot) return slot;
  auto compiled = compile(language, source_(language));
  if (compiled) slot = *compiled;
  return compiled;
}

HighlightCache& highlight_configs() {
  static HighlightCache cache;
  return cache;
}

}  // namespace ovix::diff::syntax
