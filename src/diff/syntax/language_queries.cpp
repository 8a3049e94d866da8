/*
 * Pairs each language with a grammar function and a query text put together from the embedded
 * files. Where a language needs several files, joined() sets them in a fixed order, and that order
 * matters: later text gets higher pattern numbers, which win when two captures cover the same
 * range in one layer. Edits to published text go through replace_all() on a copy, so the embedded
 * bytes stay as they are.
 */
#include "diff/syntax/language_queries.hpp"

#include <initializer_list>

#include "diff/syntax/embedded_queries.hpp"

extern "C" {
// The grammars export these under C linkage; declared as C++ functions, the names would not link.
const TSLanguage* tree_sitter_rust(void);
const TSLanguage* tree_sitter_typescript(void);
const TSLanguage* tree_sitter_tsx(void);
const TSLanguage* tree_sitter_javascript(void);
const TSLanguage* tree_sitter_groovy(void);
const TSLanguage* tree_sitter_cpp(void);
const TSLanguage* tree_sitter_markdown(void);
const TSLanguage* tree_sitter_markdown_inline(void);
const TSLanguage* tree_sitter_toml(void);
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_yaml(void);
const TSLanguage* tree_sitter_python(void);
const TSLanguage* tree_sitter_html(void);
const TSLanguage* tree_sitter_xml(void);
const TSLanguage* tree_sitter_powershell(void);
const TSLanguage* tree_sitter_bash(void);
const TSLanguage* tree_sitter_css(void);
const TSLanguage* tree_sitter_scss(void);
}

namespace ovix::diff::syntax {

namespace {

using enum EmbeddedQuery;

// The texts one after another, each following the one before after a line feed.
std::string joined(std::initializer_list<std::string_view> texts) {
  std::string out;
  for (std::string_view text : texts) {
    // Without the line feed, a text ending in a comment line would swallow the first line of the
    // next one. Nothing is added while `out` is still empty.
    if (!out.empty()) out += '\n';
    out += text;
  }
  return out;
}

std::string text(EmbeddedQuery query) { return std::string(embedded_query(query)); }

// Builds the result in a new string and resumes after each match in the old one, so inserted text
// is not searched again. `from` must not be empty, or `at` would stop advancing. Removing "
// @spell" from "a @spell b @spell" copies "a", then " b", and gives "a b".
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size()) {
    out.append(text, at, found - at);
    out += to;
  }
  // Copies what follows the last match; when that match ended the text, `at` equals its size and
  // this adds nothing.
  out.append(text, at);
  text = std::move(out);
}

// SCSS spell-checks comments in editors; our screens only colour them.
std::string without_spell(std::string_view published) {
  std::string out(published);
  // The leading space is part of the match, so "@comment @spell" becomes "@comment" with no blank
  // left over.
  replace_all(out, " @spell", "");
  return out;
}

LanguageQueries::Layer layer(const TSLanguage* grammar, std::string query) { return {grammar, std::move(query)}; }

}  // namespace

LanguageQueries highlight_config_for_language(Language language) {
  switch (language) {
    case Language::Rust: return {layer(tree_sitter_rust(), text(Rust)), {}};
    // TypeScript's published query holds only what it adds to JavaScript.
    case Language::TypeScript:
      return {layer(tree_sitter_typescript(), joined({embedded_query(JavaScript), embedded_query(TypeScript)})), {}};
    case Language::Tsx:
      return {layer(tree_sitter_tsx(), joined({embedded_query(JavaScript), embedded_query(TypeScript)})), {}};
    case Language::JavaScript: return {layer(tree_sitter_javascript(), text(JavaScript)), {}};
    // The Groovy package publishes no query; its grammar reuses Java's node names.
    case Language::Groovy:
      return {layer(tree_sitter_groovy(), joined({embedded_query(Java), embedded_query(OurGroovy)})), {}};
    // C++'s published query holds only what it adds to C; the C grammar itself is never used.
    case Language::Cpp: return {layer(tree_sitter_cpp(), joined({embedded_query(C), embedded_query(Cpp)})), {}};
    // The one case that fills the second layer, whose presence sends highlight_source down its
    // Markdown route.
    case Language::Markdown:
      return {layer(tree_sitter_markdown(), joined({embedded_query(MarkdownBlock), embedded_query(OurMarkdownBlock)})),
              layer(tree_sitter_markdown_inline(),
                    joined({embedded_query(MarkdownInline), embedded_query(OurMarkdownInline)}))};
    case Language::Toml: return {layer(tree_sitter_toml(), text(Toml)), {}};
    case Language::Json: return {layer(tree_sitter_json(), text(Json)), {}};
    case Language::Yaml: return {layer(tree_sitter_yaml(), text(Yaml)), {}};
    case Language::Python: return {layer(tree_sitter_python(), text(Python)), {}};
    case Language::Html: return {layer(tree_sitter_html(), text(Html)), {}};
    case Language::Xml: return {layer(tree_sitter_xml(), text(Xml)), {}};
    case Language::Powershell: return {layer(tree_sitter_powershell(), text(Powershell)), {}};
    case Language::Bash: return {layer(tree_sitter_bash(), text(Bash)), {}};
    // Dotenv files parse as Bash, but Bash's own query would colour every value as a command.
    case Language::Env: return {layer(tree_sitter_bash(), text(OurEnv)), {}};
    case Language::Css: return {layer(tree_sitter_css(), text(Css)), {}};
    case Language::Scss:
      // without_spell returns a temporary string that the list only views; it lives until the end
      // of the full expression, by which time joined() has copied it.
      return {layer(tree_sitter_scss(), joined({embedded_query(Css), without_spell(embedded_query(Scss))})), {}};
    case Language::Ini:
    case Language::Cmake: return {};
  }
  return {};
}

std::string rewrite_cmake_query(std::string_view published) {
  std::string out(published);
  replace_all(out, "#lua-match?", "#match?");
  // In Lua patterns %u is an upper-case letter and %d a digit. "MAX_2" matches both forms; "Max"
  // matches neither, and nor does "M", as a second character is required.
  replace_all(out, "^[%u@][%u%d_]+$", "^[A-Z@][A-Z0-9_]+$");
  replace_all(out, " @spell", "");
  // " @spell" does not occur inside " @nospell", so each needs its own pass and their order does
  // not matter.
  replace_all(out, " @nospell", "");
  return out;
}

}  // namespace ovix::diff::syntax
