// Whole texts through the real grammars and queries.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "diff/syntax/highlight_source.hpp"
#include "diff/syntax/language_queries.hpp"
#include "diff/syntax/markdown_parse.hpp"

namespace ovix::diff::syntax {
namespace {

// "start end name" per span, the form the probe prints.
std::vector<std::string> spans_of(Language language, std::string_view text) {
  const auto spans = highlight_source(language, text);
  EXPECT_TRUE(spans) << spans.error().display();
  std::vector<std::string> out;
  if (!spans) return out;
  for (const CaptureSpan& span : *spans) {
    out.push_back(std::to_string(span.start) + " " + std::to_string(span.end) + " " + span.name);
  }
  return out;
}

// The name covering byte `at`, or "" where no span does.
std::string name_at(Language language, std::string_view text, std::uint64_t at) {
  const auto spans = highlight_source(language, text);
  if (!spans) return "error: " + spans.error().display();
  for (const CaptureSpan& span : *spans) {
    if (span.start <= at && at < span.end) return span.name;
  }
  return "";
}

using Lines = std::vector<std::string>;

TEST(HighlightSource, EnvAssignmentsCommentsAndSubstitutions) {
  EXPECT_EQ(spans_of(Language::Env, "export A=1 # c\nB=$(date)\n"),
            (Lines{"0 6 keyword", "7 8 property", "8 9 operator", "9 10 string", "11 14 comment", "15 16 property",
                   "16 17 operator", "17 24 embedded"}));
}

TEST(HighlightSource, BashTextPredicatesDecide) {
  // `foo` is no constant: the published pattern's #match? wants an option such as -la.
  EXPECT_EQ(spans_of(Language::Bash, "ls -la foo # hi\necho \"v=$X\"\n"),
            (Lines{"0 2 function", "3 6 constant", "11 15 comment", "16 20 function", "21 24 string", "24 25 operator",
                   "25 26 property", "26 27 string"}));
}

TEST(HighlightSource, MarkdownBlocksAndInlineText) {
  EXPECT_EQ(spans_of(Language::Markdown, "# Hello *x*\n\nSome `code` and [link](http://x.y).\n- item\n"),
            (Lines{"0 1 markup.heading.marker.1", "2 8 markup.heading.1", "8 9 markup.punctuation",
                   "9 10 markup.italic", "10 11 markup.punctuation", "18 19 markup.raw.delimiter",
                   "19 23 markup.raw.inline", "23 24 markup.raw.delimiter", "29 30 punctuation.delimiter",
                   "30 34 markup.link.text", "34 36 punctuation.delimiter", "36 46 markup.link.url",
                   "46 47 punctuation.delimiter", "49 51 markup.list.marker"}));
}

TEST(HighlightSource, MarkdownInlineTextAcrossQuoteMarkers) {
  // The emphasis runs across the second line's "> ", which stays the block layer's.
  EXPECT_EQ(spans_of(Language::Markdown, "> a *b\n> c* d\n"),
            (Lines{"0 2 markup.quote", "4 5 markup.punctuation", "5 7 markup.italic", "7 9 punctuation.special",
                   "9 10 markup.italic", "10 11 markup.punctuation"}));
}

TSNode first_of_type(TSNode node, std::string_view type) {
  if (ts_node_type(node) == type) return node;
  for (std::uint32_t i = 0; i < ts_node_named_child_count(node); ++i) {
    const TSNode found = first_of_type(ts_node_named_child(node, i), type);
    if (!ts_node_is_null(found)) return found;
  }
  return TSNode{};
}

TEST(HighlightSource, InlineRangesCutOutNamedChildrenAfterTheFirst) {
  // The inline node is "a\n> b\n> c\n> d" with three continuations; as in the grammar package's
  // own parser, the first child is never cut out.
  const std::string text = "> a\n> b\n> c\n> d\n";
  const LanguageQueries queries = highlight_config_for_language(Language::Markdown);
  auto trees = parse_markdown(queries.main.grammar, queries.inline_layer->grammar, text);
  ASSERT_TRUE(trees);
  ASSERT_EQ(trees->inlines.size(), 1u);
  const TSNode inline_node = first_of_type(ts_tree_root_node(trees->block.get()), "inline");
  ASSERT_FALSE(ts_node_is_null(inline_node));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bytes;
  for (const TSRange& range : inline_ranges(inline_node)) bytes.emplace_back(range.start_byte, range.end_byte);
  EXPECT_EQ(bytes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 8}, {10, 12}, {14, 15}}));
  // The inline tree was parsed over those ranges of the whole text.
  EXPECT_EQ(ts_node_start_byte(ts_tree_root_node(trees->inlines[0].get())), 2u);
  EXPECT_EQ(ts_node_end_byte(ts_tree_root_node(trees->inlines[0].get())), 15u);
}

TEST(HighlightSource, ContextDecidesAcrossLines) {
  struct Case {
    Language language;
    std::string_view text;
    std::uint64_t at;
    std::string name;
  };
  const Case cases[] = {
      // A keyword inside a multi-line string stays a string.
      {Language::Rust, "let s = \"a\nfn b\n\";\n", 11, "string"},
      {Language::Rust, "let s = \"a\nfn b\n\";\n", 0, "keyword"},
      // A line inside a block comment is a comment.
      {Language::Cpp, "/* one\n int x = 1;\n*/\nint y;\n", 8, "comment"},
      {Language::Cpp, "/* one\n int x = 1;\n*/\nint y;\n", 22, "type"},
      {Language::Python, "x = '''\nimport os\n'''\n", 9, "string"},
      // An all-capital Rust name: the published constant pattern's expression ends in a stray
      // quote and never matches, so the next pattern names it.
      {Language::Rust, "const MAX_LEN: u8 = 1;\n", 6, "constructor"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_at(c.language, c.text, c.at), c.name) << c.text << " @" << c.at;
  }
}

TEST(HighlightSource, EmptyTextsAndLanguagesWithoutGrammar) {
  for (Language language : {Language::Rust, Language::Markdown, Language::Json}) {
    const auto spans = highlight_source(language, "");
    ASSERT_TRUE(spans);
    EXPECT_TRUE(spans->empty());
  }
  for (Language language : {Language::Ini, Language::Cmake}) {
    const auto spans = highlight_source(language, "[a]\nb = 1\n");
    ASSERT_FALSE(spans);
    EXPECT_EQ(spans.error(), SyntaxError{SyntaxError::GrammarRejected{language}});
  }
}

TEST(HighlightSource, RunsSideBySideGiveWhatOneRunGives) {
  struct Sample {
    Language language;
    std::string text;
  };
  const std::vector<Sample> samples = {
      {Language::Rust, "fn main() { let x = \"s\\n\"; /* c */ }\n"},
      {Language::Cpp, "#include <x>\nint f(int a) { return a * 2; } // c\n"},
      {Language::Markdown, "# T *e*\n\n> q `c`\n\n- [x] done\n"},
      {Language::Python, "def f(a):\n    return a if a else None\n"},
      {Language::Tsx, "const a = <div className=\"x\">{b}</div>;\n"},
      {Language::Yaml, "a: [1, \"two\"]\nb: &x y\n"},
      {Language::Bash, "for i in 1 2; do echo \"$i\"; done\n"},
      {Language::Scss, "$c: red;\n.a { .b & { color: $c; } }\n"},
  };
  std::vector<std::vector<std::string>> alone;
  for (const Sample& sample : samples) alone.push_back(spans_of(sample.language, sample.text));

  std::vector<std::vector<std::string>> together(samples.size());
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      for (int round = 0; round < 20; ++round) together[i] = spans_of(samples[i].language, samples[i].text);
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_FALSE(alone[i].empty()) << i;
    EXPECT_EQ(together[i], alone[i]) << i;
  }
}

}  // namespace
}  // namespace ovix::diff::syntax
