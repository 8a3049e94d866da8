#pragma once

// The compiled highlight queries, one entry per language for the life of the process. Compiling
// a query costs far more than highlighting a small file (the C/C++ one about 60 ms), so each
// language compiles once; a failure is never stored, so the next run compiles again and fails
// again.

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "diff/syntax/highlight_config.hpp"
#include "diff/syntax/language_queries.hpp"
#include "diff/syntax/syntax_error.hpp"
#include "platform/breakable_lock.hpp"

namespace ovix::diff::syntax {

// A language's queries compiled, with the grammars they were compiled against. Immutable once
// built; shared between the cache and every run that uses it.
struct CompiledLanguage {
  const TSLanguage* grammar = nullptr;
  HighlightConfig main;  // for Markdown the block query
  const TSLanguage* inline_grammar = nullptr;
  std::optional<HighlightConfig> inline_layer;  // Markdown only
};

class HighlightCache {
 public:
  using QueriesSource = std::function<LanguageQueries(Language)>;

  // Composes with `source`: the real composition, or a test's stand-in (a broken text, a step
  // that throws) so failures go through this very cache.
  explicit HighlightCache(QueriesSource source = &highlight_config_for_language);

  // The language's compiled queries. A miss composes and compiles while the lock is held, so
  // two runs missing one language compile it once; both Markdown layers compile or nothing is
  // stored. A language without a grammar (Ini, Cmake) is GrammarRejected before any query is
  // compiled. An exception from composing or compiling passes on and breaks the lock: from then
  // on every language, cached or not, is QueryCompile with the broken-lock text.
  std::expected<std::shared_ptr<const CompiledLanguage>, SyntaxError> get(Language language);

 private:
  using Entries = std::array<std::shared_ptr<const CompiledLanguage>, git::diff::kLanguageCount>;

  QueriesSource source_;
  platform::BreakableLock<Entries> entries_;
};

// The process-wide cache the highlighting engine uses.
HighlightCache& highlight_configs();

}  // namespace ovix::diff::syntax
