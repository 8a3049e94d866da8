// The compiled-query cache: what it stores, what it never stores, and its broken lock. Each test
// has a cache of its own with a stand-in composition, so the process-wide one is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "diff/syntax/highlight_cache.hpp"

namespace ovix::diff::syntax {
namespace {

// Drives a highlight cache through a source callback that counts its calls, so the counter tells a
// stored result from a fresh compilation. The callback runs the real composition and can be told
// to spoil one layer's text or to throw. A test declares the source first, then builds the cache
// from it, calls get and checks the result against the counter. The callback holds a pointer to
// its source object, so that object has to outlive the cache, which the order of declaration
// ensures.
constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";

// The real composition, counting its calls, with one layer's text replaced while `broken` says so.
struct CountingSource {
  std::atomic<int> calls = 0;
  std::atomic<bool> break_main = false;
  std::atomic<bool> break_inline = false;
  std::atomic<bool> throw_once = false;

  HighlightCache::QueriesSource source() {
    return [this](Language language) {
      // Counted before the throw and before the text is spoiled, so failed attempts show in the
      // total too.
      ++calls;
      // The exchange clears the flag as it reads it, so one armed throw hits a single call and
      // later calls compose normally.
      if (throw_once.exchange(false)) throw std::runtime_error("composition failed");
      LanguageQueries queries = highlight_config_for_language(language);
      // The added pattern names an unknown node type: composition still succeeds, and the failure
      // comes later, when the query is compiled.
      if (break_main) queries.main.query += "\n(no_such_node) @x";
      if (break_inline && queries.inline_layer) queries.inline_layer->query += "\n(no_such_node) @x";
      return queries;
    };
  }
};

TEST(HighlightCache, CompilesOnceAndSharesTheResult) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  const auto first = cache.get(Language::Json);
  ASSERT_TRUE(first) << first.error().display();
  const auto second = cache.get(Language::Json);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ(counting.calls, 1);
  EXPECT_EQ((*first)->main.pattern_count(), 6u);
  EXPECT_FALSE((*first)->inline_layer);

  // Same text, other grammar: its own entry.
  const auto ts = cache.get(Language::TypeScript);
  const auto tsx = cache.get(Language::Tsx);
  ASSERT_TRUE(ts && tsx);
  EXPECT_NE(ts->get(), tsx->get());
  EXPECT_NE((*ts)->grammar, (*tsx)->grammar);
  // One composition for Json, whose second get was a hit, plus one each for TypeScript and Tsx.
  EXPECT_EQ(counting.calls, 3);
}

TEST(HighlightCache, AFailureIsNeverStored) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  counting.break_main = true;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const auto result = cache.get(Language::Toml);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), SyntaxError::Kind::QueryCompile);
    EXPECT_TRUE(result.error().display().starts_with("the Toml highlight query failed to compile: Invalid node type"))
        << result.error().display();
    // Equal to the attempt number, since a failure leaves nothing behind and the next get composes
    // again.
    EXPECT_EQ(counting.calls, attempt);
  }
  counting.break_main = false;
  EXPECT_TRUE(cache.get(Language::Toml));
  EXPECT_EQ(counting.calls, 3);
}

TEST(HighlightCache, MarkdownStoresBothLayersOrNothing) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  counting.break_main = true;
  EXPECT_FALSE(cache.get(Language::Markdown));
  counting.break_main = false;
  counting.break_inline = true;
  EXPECT_FALSE(cache.get(Language::Markdown));
  counting.break_inline = false;
  const auto compiled = cache.get(Language::Markdown);
  ASSERT_TRUE(compiled) << compiled.error().display();
  ASSERT_TRUE((*compiled)->inline_layer);
  EXPECT_EQ((*compiled)->inline_layer->pattern_count(), 20u);
  EXPECT_NE((*compiled)->inline_grammar, nullptr);
  // One composition per get covers both layers. Had a failed get left an entry, a later get would
  // have been a hit and the total below 3.
  EXPECT_EQ(counting.calls, 3);
}

TEST(HighlightCache, LanguagesWithoutAGrammarAreRefusedEveryTime) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  for (int attempt = 1; attempt <= 2; ++attempt) {
    for (Language language : {Language::Ini, Language::Cmake}) {
      const auto result = cache.get(language);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), SyntaxError{SyntaxError::GrammarRejected{language}});
    }
  }
  // Two rounds of two languages: a refusal is not remembered, and the source is asked each time.
  EXPECT_EQ(counting.calls, 4);
}

TEST(HighlightCache, TwoThreadsMissingOneLanguageCompileItOnce) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  std::atomic<bool> go = false;
  // Sized before the threads start and not resized afterwards, so each thread can write its own
  // element without a lock.
  std::vector<const CompiledLanguage*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      const auto compiled = cache.get(Language::Cpp);
      seen[i] = compiled ? compiled->get() : nullptr;
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counting.calls, 1);
  for (const CompiledLanguage* compiled : seen) {
    EXPECT_NE(compiled, nullptr);
    EXPECT_EQ(compiled, seen[0]);
  }
}

TEST(HighlightCache, AnEscapingExceptionBreaksTheLockForEveryLanguage) {
  CountingSource counting;
  HighlightCache cache(counting.source());
  ASSERT_TRUE(cache.get(Language::Rust));
  counting.throw_once = true;
  EXPECT_THROW((void)cache.get(Language::Python), std::runtime_error);
  // Already 2 here: Rust was composed, and Python was counted before it threw.
  const int calls = counting.calls;

  // Cached or not, every language is refused from now on, and nothing is composed again.
  for (Language language : {Language::Rust, Language::Python, Language::Ini, Language::Markdown}) {
    const auto result = cache.get(language);
    ASSERT_FALSE(result);
    // Ini would otherwise give GrammarRejected; getting the poisoned text for it shows that the
    // lock's state decides first.
    EXPECT_EQ(result.error(), (SyntaxError{SyntaxError::QueryCompile{language, std::string(kPoisoned)}}));
  }
  EXPECT_EQ(cache.get(Language::Rust).error().display(),
            "the Rust highlight query failed to compile: poisoned lock: another task failed inside");
  EXPECT_EQ(counting.calls, calls);
}

}  // namespace
}  // namespace ovix::diff::syntax
