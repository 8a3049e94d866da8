// The composed highlight queries and their compilation against the built-in grammars.
#include <gtest/gtest.h>

#include "diff/syntax/embedded_queries.hpp"
#include "diff/syntax/highlight_config.hpp"
#include "diff/syntax/language_queries.hpp"

namespace ovix::diff::syntax {
namespace {

// Composes the query text of each language, compiles it against that language's grammar and checks
// what comes out: pattern and capture counts, the order in which texts are joined, error positions
// and the text predicates that survive. The composition yields grammar and text together as a
// layer, and the compile step takes both plus a language. Further tests check the rewriting of one
// query dialect into another and the wording of the error messages. The helper here returns a copy
// of the main layer's text, so the composition tests can compare plain strings.
std::string main_text(Language language) { return highlight_config_for_language(language).main.query; }

// The figures pin the package versions: a changed published query changes them.
TEST(HighlightQueries, EveryGrammarCompilesItsComposedQuery) {
  struct Case {
    Language language;
    // Picks the layer to compile. Markdown has two rows, one per layer, because each layer has its
    // own grammar and its own counts.
    bool inline_layer;
    std::uint32_t patterns;
    std::size_t captures;
  };
  const Case cases[] = {
      {Language::Rust, false, 94, 21},        {Language::TypeScript, false, 34, 22},
      {Language::Tsx, false, 34, 22},         {Language::JavaScript, false, 27, 19},
      {Language::Groovy, false, 30, 18},      {Language::Cpp, false, 77, 14},
      {Language::Markdown, false, 32, 31},    {Language::Markdown, true, 20, 17},
      {Language::Toml, false, 12, 10},        {Language::Json, false, 6, 6},
      {Language::Yaml, false, 15, 12},        {Language::Python, false, 19, 17},
      {Language::Html, false, 7, 7},          {Language::Xml, false, 52, 24},
      {Language::Powershell, false, 108, 12}, {Language::Bash, false, 10, 9},
      {Language::Env, false, 6, 6},           {Language::Css, false, 49, 14},
      {Language::Scss, false, 69, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(git::diff::language_name(c.language)) + (c.inline_layer ? " inline" : ""));
    const LanguageQueries queries = highlight_config_for_language(c.language);
    // Checked with ASSERT because the next line dereferences the optional for the inline row; a
    // mismatch must end the test before that.
    ASSERT_EQ(queries.inline_layer.has_value(), c.language == Language::Markdown);
    // Refers into `queries`, which therefore has to stay alive until the layer is compiled.
    const LanguageQueries::Layer& layer = c.inline_layer ? *queries.inline_layer : queries.main;
    const auto config = compile_highlight_query(c.language, layer.grammar, layer.query);
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(config->pattern_count(), c.patterns);
    EXPECT_EQ(config->capture_names.size(), c.captures);
    // The predicates are indexed by pattern, so a pattern without any still takes up an entry, an
    // empty one. Skipping it would shift the predicates of the patterns after it.
    EXPECT_EQ(config->predicates.size(), c.patterns);
  }
}

TEST(HighlightQueries, CompositionFollowsTheTable) {
  EXPECT_EQ(main_text(Language::Tsx), main_text(Language::TypeScript));
  // The JavaScript text comes first, and a single newline joins the two parts.
  EXPECT_EQ(main_text(Language::TypeScript), std::string(embedded_query(EmbeddedQuery::JavaScript)) + "\n" +
                                                 std::string(embedded_query(EmbeddedQuery::TypeScript)));
  EXPECT_EQ(main_text(Language::Env), embedded_query(EmbeddedQuery::OurEnv));
  // Position 0 means the Java text is the beginning of the Groovy text, not just somewhere within
  // it.
  EXPECT_EQ(main_text(Language::Groovy).find(embedded_query(EmbeddedQuery::Java)), 0u);

  // SCSS: the whole CSS text first, so SCSS patterns win ties; its spell captures are gone.
  const std::string scss = main_text(Language::Scss);
  const std::string_view css = embedded_query(EmbeddedQuery::Css);
  // The extra byte in size() + 1 is the newline that joins the two texts.
  EXPECT_EQ(scss.substr(0, css.size() + 1), std::string(css) + "\n");
  // Makes the next check meaningful: the embedded text does contain the capture, so its absence
  // from the composed text shows that composition removed it.
  EXPECT_NE(embedded_query(EmbeddedQuery::Scss).find(" @spell"), std::string_view::npos);
  EXPECT_EQ(scss.find(" @spell"), std::string::npos);

  const LanguageQueries markdown = highlight_config_for_language(Language::Markdown);
  ASSERT_TRUE(markdown.inline_layer);
  EXPECT_TRUE(markdown.main.query.ends_with(embedded_query(EmbeddedQuery::OurMarkdownBlock)));
  EXPECT_TRUE(markdown.inline_layer->query.ends_with(embedded_query(EmbeddedQuery::OurMarkdownInline)));
  EXPECT_NE(markdown.main.grammar, markdown.inline_layer->grammar);
}

TEST(HighlightQueries, IniAndCmakeHaveNoGrammarAndRefuseAtOnce) {
  for (Language language : {Language::Ini, Language::Cmake}) {
    const LanguageQueries queries = highlight_config_for_language(language);
    EXPECT_EQ(queries.main.grammar, nullptr);
    // The null grammar is passed on as it is. The compile step answers it with an error value
    // carrying the language, so callers need no check of their own.
    const auto config = compile_highlight_query(language, queries.main.grammar, queries.main.query);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), SyntaxError{SyntaxError::GrammarRejected{language}});
  }
}

TEST(HighlightQueries, FailuresNameThePositionAndKind) {
  // The Rust grammar is paired with Language::Cpp below. The messages then say Cpp, which shows
  // that the name comes from the language argument and not from the grammar.
  const TSLanguage* rust = highlight_config_for_language(Language::Rust).main.grammar;
  struct Case {
    std::string_view text;
    std::string message;
  };
  // Lines and columns count from 1. In the first text the bad name follows two spaces and a
  // parenthesis on the third line, hence column 4. In the second, the 13 characters of
  // "(line_comment" end the text, so the error sits just past them at column 14. In the third, the
  // field name follows 14 characters and a space, hence column 16. The last reports where the
  // whole pattern starts, column 2, and not where the expression stands.
  const Case cases[] = {
      {"(identifier) @a\n\n  (no_such_node) @b\n", "Invalid node type at line 3, column 4"},
      {"(identifier) @a\n(line_comment", "Invalid syntax at line 2, column 14"},
      {"(function_item nonsense: (identifier)) @a", "Invalid field at line 1, column 16"},
      // The expression engine refuses what the query library accepts.
      {"(identifier) @a\n ((identifier) @b (#match? @b \"(unclosed\"))",
       "Invalid regular expression \"(unclosed\": missing ): (unclosed in the pattern at line 2, column 2"},
  };
  for (const Case& c : cases) {
    const auto config = compile_highlight_query(Language::Cpp, rust, c.text);
    ASSERT_FALSE(config) << c.text;
    EXPECT_EQ(config.error().display(), "the Cpp highlight query failed to compile: " + c.message);
  }
}

TEST(HighlightQueries, OnlyTheThreeTextPredicatesAreKept) {
  const TSLanguage* rust = highlight_config_for_language(Language::Rust).main.grammar;
  // Three patterns: one mixes a kept predicate with two that are dropped, one has two kept
  // predicates, and one compares a capture with another capture.
  const auto config = compile_highlight_query(Language::Rust, rust,
                                              "((identifier) @a (#eq? @a \"x\") (#is-not? local) (#set! k v))\n"
                                              "((identifier) @b (#any-of? @b \"p\" \"q\") (#match? @b \"[0-9]+\"))\n"
                                              "((identifier) @c (#eq? @c @b))\n");
  ASSERT_TRUE(config) << config.error().display();
  ASSERT_EQ(config->predicates.size(), 3u);
  // Only #eq? is left; #is-not? and #set! are dropped without making the compilation fail.
  ASSERT_EQ(config->predicates[0].size(), 1u);
  EXPECT_EQ(config->predicates[0][0].kind, TextPredicate::Kind::Eq);
  EXPECT_EQ(config->predicates[0][0].strings, std::vector<std::string>{"x"});
  ASSERT_EQ(config->predicates[1].size(), 2u);
  EXPECT_EQ(config->predicates[1][0].kind, TextPredicate::Kind::AnyOf);
  EXPECT_EQ(config->predicates[1][0].strings, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(config->predicates[1][1].kind, TextPredicate::Kind::Match);
  // A predicate stores its capture as an index into capture_names, so the test looks the name up
  // instead of relying on a number.
  EXPECT_EQ(config->capture_names[config->predicates[1][1].capture], "b");
  // Comparing two captures is not one of ours: it never rejects.
  EXPECT_TRUE(config->predicates[2].empty());

  // An unanchored search; the published patterns carry their own anchors.
  EXPECT_TRUE(config->predicates[1][1].holds_for("a12b"));
  EXPECT_FALSE(config->predicates[1][1].holds_for("ab"));
}

TEST(HighlightQueries, CmakeRewrite) {
  const std::string published =
      "((unquoted_argument) @constant\n"
      "  (#lua-match? @constant \"^[%u@][%u%d_]+$\"))\n"
      "(line_comment) @comment @spell\n"
      "(quoted_argument) @string @nospell\n";
  // Three changes are expected: #lua-match? becomes #match?, the classes %u and %d become A-Z and
  // 0-9 inside their brackets, and the spell captures go together with the space before them. So
  // [%u%d_] turns into [A-Z0-9_], while the @constant, @comment and @string captures stay.
  const std::string rewritten = rewrite_cmake_query(published);
  EXPECT_EQ(rewritten,
            "((unquoted_argument) @constant\n"
            "  (#match? @constant \"^[A-Z@][A-Z0-9_]+$\"))\n"
            "(line_comment) @comment\n"
            "(quoted_argument) @string\n");
}

TEST(SyntaxError, DisplayTexts) {
  EXPECT_EQ(SyntaxError{SyntaxError::Cancelled{}}.display(), "syntax preparation was cancelled");
  EXPECT_EQ((SyntaxError{SyntaxError::QueryCompile{Language::Cpp, "Invalid node type at line 3, column 14"}}.display()),
            "the Cpp highlight query failed to compile: Invalid node type at line 3, column 14");
  EXPECT_EQ(SyntaxError{SyntaxError::GrammarRejected{Language::Cmake}}.display(),
            "the Cmake parser rejected its bundled grammar");
  // The messages use the plain language name, Tsx, and not the display form, TSX.
  EXPECT_EQ(SyntaxError{SyntaxError::NoTree{Language::Tsx}}.display(), "the Tsx parser returned no tree");
}

}  // namespace
}  // namespace ovix::diff::syntax
