/*
 * Feeds short TOML texts to parse_raw_config and parse_document and pins down what comes back,
 * either the parsed records or an error with its message, place, key path and printed report. Text
 * passes through two stages: the reader must accept the whole of it, and only then is the result
 * matched against the schema, so a syntax error wins over a schema error wherever it stands. The
 * schema stage checks field names and value kinds but not whether a string is a sensible setting.
 * The cases are independent of each other and touch no files.
 */
#include "config/raw_config.hpp"

#include <gtest/gtest.h>

#include "config/document.hpp"

namespace ovix::config {
namespace {

// Refusals by the schema: exact message, place and key path.
TEST(RawConfig, SchemaRefusals) {
  // One refused text with the place its error must name. An unknown field is placed at its key and
  // a value of the wrong kind at the value: in `appearance = { Theme = "x" }` fifteen characters
  // stand before the key, giving column 16, while in `mouse-capture = 1` sixteen stand before the
  // value, giving column 17.
  struct Case {
    std::string text;
    // The wording is compared in full, so a change to a field list or its order breaks these
    // cases. Numbers are printed from the value read, not from the source: `2.5e3` is reported as
    // `2500.0`.
    std::string message;
    std::uint32_t line;
    std::uint32_t column;
    // Path to the table or value at fault. An unknown field is not part of it, so `Theme` under
    // `[appearance]` gives just `appearance`; an array element adds its zero-based index as text,
    // so the second repository ends in "1". Positional records add the field's name instead, as
    // `scope` does for the second element of `preview`.
    std::vector<std::string> keys;
  } cases[] = {
      {"editor = 1", "unknown field `editor`, expected one of `appearance`, `input`, `preview`, `keymap`, `trust`", 1, 1,
       {}},
      {"[appearance]\nTheme = \"x\"", "unknown field `Theme`, expected one of `theme`, `color-mode`, `true-color`", 2,
       1, {"appearance"}},
      {"[input]\nx = true", "unknown field `x`, expected `mouse-capture` or `seamless-pane-controls`", 2, 1, {"input"}},
      {"[preview]\nwrap = true", "unknown field `wrap`, expected one of `layout`, `scope`, `whitespace`, `word-wrap`", 2,
       1, {"preview"}},
      {"[trust]\nrepository = []", "unknown field `repository`, expected `repositories`", 2, 1, {"trust"}},
      {"appearance = { Theme = \"x\" }", "unknown field `Theme`, expected one of `theme`, `color-mode`, `true-color`",
       1, 16, {"appearance"}},
      {"[input]\nmouse-capture = 1", "invalid type: integer `1`, expected a boolean", 2, 17, {"input", "mouse-capture"}},
      {"[input]\nmouse-capture = 1.0", "invalid type: floating point `1.0`, expected a boolean", 2, 17,
       {"input", "mouse-capture"}},
      {"[input]\nmouse-capture = 2.5e3", "invalid type: floating point `2500.0`, expected a boolean", 2, 17,
       {"input", "mouse-capture"}},
      {"[input]\nmouse-capture = {}", "invalid type: map, expected a boolean", 2, 17, {"input", "mouse-capture"}},
      {"[preview]\nword-wrap = \"true\"", "invalid type: string \"true\", expected a boolean", 2, 13,
       {"preview", "word-wrap"}},
      {"[appearance]\ntheme = true", "invalid type: boolean `true`, expected a string", 2, 9, {"appearance", "theme"}},
      {"[appearance]\ntheme = []", "invalid type: sequence, expected a string", 2, 9, {"appearance", "theme"}},
      {"[appearance]\ntheme = 1979-05-27T07:32:00Z",
       "invalid type: date-time `1979-05-27T07:32:00Z`, expected a string", 2, 9, {"appearance", "theme"}},
      {"appearance = \"dark\"", "invalid type: string \"dark\", expected struct RawAppearance", 1, 14, {"appearance"}},
      {"appearance = 'a\"b\\c'", "invalid type: string \"a\\\"b\\\\c\", expected struct RawAppearance", 1, 14,
       {"appearance"}},
      {"input = 5", "invalid type: integer `5`, expected struct RawInput", 1, 9, {"input"}},
      {"preview = false", "invalid type: boolean `false`, expected struct RawPreview", 1, 11, {"preview"}},
      {"trust = 1979-05-27", "invalid type: date `1979-05-27`, expected struct RawTrust", 1, 9, {"trust"}},
      {"preview = [\"a\", \"b\"]", "invalid length 2, expected struct RawPreview with 4 elements", 1, 11, {"preview"}},
      {"appearance = [\"a\"]", "invalid length 1, expected struct RawAppearance with 3 elements", 1, 14,
       {"appearance"}},
      {"input = [true]", "invalid length 1, expected struct RawInput with 2 elements", 1, 9, {"input"}},
      {"trust = []", "invalid length 0, expected struct RawTrust with 1 element", 1, 9, {"trust"}},
      {"preview = [\"a\", 1, \"c\", true]", "invalid type: integer `1`, expected a string", 1, 17, {"preview", "scope"}},
      {"[trust]\nrepositories = \"/r\"", "invalid type: string \"/r\", expected a sequence", 2, 16,
       {"trust", "repositories"}},
      {"[trust]\nrepositories = [\"/a\", 5]", "invalid type: integer `5`, expected a string", 2, 23,
       {"trust", "repositories", "1"}},
      {"keymap = 1", "invalid type: integer `1`, expected a map", 1, 10, {"keymap"}},
      {"[keymap]\ng.g = \"app.quit\"", "invalid type: map, expected a string", 2, 1, {"keymap", "g"}},
      {"[keymap]\ngg = 5", "invalid type: integer `5`, expected a string", 2, 6, {"keymap", "gg"}},
      // Keys are visited in byte order, not file order: trust's error hides behind appearance's.
      {"[trust]\nrepositories = 1\n[appearance]\nx = 1",
       "unknown field `x`, expected one of `theme`, `color-mode`, `true-color`", 4, 1, {"appearance"}},
      {"[input]\nzz = 1\nmouse-capture = 1", "invalid type: integer `1`, expected a boolean", 3, 17,
       {"input", "mouse-capture"}},
      // Byte order is unsigned: "zz" (0x7a) comes before "é" (0xc3).
      {"[appearance]\n\"é\" = 1\nzz = 1", "unknown field `zz`, expected one of `theme`, `color-mode`, `true-color`",
       3, 1, {"appearance"}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_raw_config(c.text);
    // An ASSERT leaves the test at once, which is needed here because error() may be called only
    // when there is no value. The EXPECT checks below let the remaining cases run.
    ASSERT_FALSE(parsed.has_value()) << c.text;
    const auto& error = parsed.error();
    EXPECT_EQ(error.message, c.message) << c.text;
    ASSERT_TRUE(error.span.has_value()) << c.text;
    EXPECT_EQ(error.span->begin.line, c.line) << c.text;
    EXPECT_EQ(error.span->begin.column, c.column) << c.text;
    EXPECT_EQ(error.keys, c.keys) << c.text;
    // The error carries the full text that was parsed, not just the line at fault.
    EXPECT_EQ(error.source, c.text);
  }
}

TEST(RawConfig, ReportShowsPlaceSourceLineCaretAndMessage) {
  // The comment in front pushes the fault to the second line, so the report must pick out that
  // line alone. The caret run is as wide as the key, six for `editor`.
  auto parsed = parse_raw_config("# user settings\neditor = 1\n");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().display(),
            "line 2, column 1:\n"
            "  editor = 1\n"
            "  ^^^^^^\n"
            "unknown field `editor`, expected one of `appearance`, `input`, `preview`, `keymap`, `trust`");

  // Tabs are kept in the caret line so the caret stays under the value; columns count code points.
  parsed = parse_raw_config("[appearance]\n\ttheme = \"é\"\n\tcolor-mode = 7\r\n");
  // The third line ends in \r\n, and neither character may show up in the quoted line. Column 15
  // comes from one tab, ten characters of `color-mode` and three of ` = ` before the value.
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().display(),
            "line 3, column 15:\n"
            "  \tcolor-mode = 7\n"
            "  \t             ^\n"
            "invalid type: integer `7`, expected a string");

  // Wide characters take two cells, before the span and inside it, so the caret stays under the
  // offending text in a terminal.
  parsed = parse_raw_config("appearance = { theme = \"日本\", color-mode = 7 }");
  ASSERT_FALSE(parsed);
  // Column and caret differ on purpose. 42 code points precede the 7, hence column 43, but the two
  // wide characters among them each take one extra cell, so the caret needs 44 spaces after the
  // two of indentation.
  EXPECT_EQ(parsed.error().display(),
            "line 1, column 43:\n"
            "  appearance = { theme = \"日本\", color-mode = 7 }\n"
            "  " + std::string(44, ' ') + "^\n"
            "invalid type: integer `7`, expected a string");
  parsed = parse_raw_config("[appearance]\n\"日本\" = 1");
  ASSERT_FALSE(parsed);
  // The span covers the quotes as well: two quotes of one cell and two characters of two cells
  // make six carets. The message names the key without its quotes.
  EXPECT_EQ(parsed.error().display(),
            "line 2, column 1:\n"
            "  \"日本\" = 1\n"
            "  ^^^^^^\n"
            "unknown field `日本`, expected one of `theme`, `color-mode`, `true-color`");
}

// Text that is not TOML: the reader's own message, still with place and caret.
TEST(RawConfig, SyntaxErrorsAreTheReaders) {
  // Only the line is pinned, as the column and wording belong to the reader. The cases cover a
  // duplicate key, a duplicate table, an unclosed string, an integer too large for 64 bits and an
  // unclosed header.
  struct Case {
    std::string text;
    std::uint32_t line;
  } cases[] = {{"a = 1\na = 2", 2}, {"[a]\n[a]", 2}, {"x = \"open", 1}, {"x = 99999999999999999999", 1},
               {"editor = 1\n[[", 2}};
  for (const auto& c : cases) {
    auto parsed = parse_raw_config(c.text);
    ASSERT_FALSE(parsed) << c.text;
    ASSERT_TRUE(parsed.error().span) << c.text;
    EXPECT_EQ(parsed.error().span->begin.line, c.line) << c.text;
    // The last case has an unknown field on its first line and broken syntax on its second. The
    // broken syntax must be reported, since the schema is not consulted until the whole text has
    // been read.
    EXPECT_EQ(parsed.error().message.find("unknown field"), std::string::npos) << c.text;
    const auto report = parsed.error().display();
    EXPECT_TRUE(report.starts_with("line " + std::to_string(c.line) + ", column ")) << report;
    EXPECT_TRUE(report.ends_with("^\n" + parsed.error().message)) << report;
  }
}

TEST(RawConfig, AbsentAndEmptyTablesDiffer) {
  // Blank lines and comments define no table, so the result must equal a RawConfig with nothing
  // set.
  for (const char* text : {"", "# nothing\n\n   # here\n"}) {
    auto parsed = parse_raw_config(text);
    // GoogleTest evaluates the streamed part only when the check fails, so error() is not called
    // on a successful parse here or in the similar checks below.
    ASSERT_TRUE(parsed) << parsed.error().display();
    EXPECT_EQ(*parsed, RawConfig{});
  }
  // A bare header must yield a record that is present with nothing in it. Later stages depend on
  // that: a repository file is refused for a lone `[trust]` or `[preview]`, even though the table
  // sets nothing.
  struct Case {
    std::string text;
    RawConfig expected;
  } cases[] = {
      {"[trust]", {.trust = RawTrust{}}},
      {"[trust]\nrepositories = []", {.trust = RawTrust{std::vector<std::string>{}}}},
      {"[keymap]", {.keymap = RawKeymap{}}},
      {"[appearance]\n[input]\n[preview]",
       {.appearance = RawAppearance{}, .input = RawInput{}, .preview = RawPreview{}}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_raw_config(c.text);
    ASSERT_TRUE(parsed) << parsed.error().display();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(RawConfig, ValuesAreKeptAsWritten) {
  // Several of these values are ones that resolving refuses, such as the layout "wide", yet they
  // must parse. The raw string hands TOML a backslash and a t in `exact\t`, which TOML turns into
  // a real tab.
  auto parsed = parse_raw_config(R"(
[appearance]
theme = "Not-A-Theme"
color-mode = "ansi-256"
true-color = ""

[input]
seamless-pane-controls = false
mouse-capture = true

[preview]
word-wrap = true
layout = "wide"
scope = "patch"
whitespace = "exact\t"

[keymap]
gg = "app.quit"
"<c-a>" = "App.Quit"
"" = "x"
"g g" = "sync.fetch"

[trust]
repositories = ["/b", "/a", "/b", "relative"]
)");
  ASSERT_TRUE(parsed) << parsed.error().display();
  // Records are listed in field order, not in the order of the text: `mouse-capture` comes second
  // in the file but first in RawInput. The keymap entries are in byte order, where the space in "g
  // g" sorts before the second g of "gg". Repositories keep both their order and their duplicate.
  RawConfig expected{
      .appearance = RawAppearance{"Not-A-Theme", "ansi-256", ""},
      .input = RawInput{true, false},
      .preview = RawPreview{"wide", "patch", "exact\t", true},
      .keymap = RawKeymap{{"", "x"}, {"<c-a>", "App.Quit"}, {"g g", "sync.fetch"}, {"gg", "app.quit"}},
      .trust = RawTrust{std::vector<std::string>{"/b", "/a", "/b", "relative"}},
  };
  EXPECT_EQ(*parsed, expected);
}

// A record written as an array fills its fields in order; elements past the last are ignored,
// whatever their kind.
TEST(RawConfig, RecordsByPosition) {
  // Here `preview` has a fifth element, a date, and `trust` a second, an empty table; neither kind
  // would fit a field, and neither is an error. Too few elements do fail, as the invalid length
  // cases above show.
  auto parsed = parse_raw_config(
      "appearance = [\"t\", \"auto\", \"never\"]\n"
      "input = [false, true]\n"
      "preview = [\"unified\", \"patch\", \"exact\", true, 1979-05-27]\n"
      "trust = [[\"/r\"], {}]\n");
  ASSERT_TRUE(parsed) << parsed.error().display();
  RawConfig expected{
      .appearance = RawAppearance{"t", "auto", "never"},
      .input = RawInput{false, true},
      .preview = RawPreview{"unified", "patch", "exact", true},
      .trust = RawTrust{std::vector<std::string>{"/r"}},
  };
  EXPECT_EQ(*parsed, expected);
}

// The parts are joined with nothing between them, so callers add the closing name themselves:
// repeated("a.", 255) + "a" is a dotted key of 256 parts.
std::string repeated(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// A document nested tens of thousands of levels deep would overflow the reader's stack; it is
// refused with a place instead. Real nesting up to 256 levels still reads, and dots or brackets
// inside strings, comments and floats do not count as levels.
TEST(RawConfig, NestingDepthIsBounded) {
  // Texts just past the limit, apart from the first, which is far past it. Levels add up across a
  // header and the keys under it: 201 parts and then 56 make 257. A `[[...]]` header costs one
  // level more than its parts, so 256 parts are already too many. The place is the start of the
  // key that goes too deep, not the part where the limit is crossed.
  struct Refused {
    std::string text;
    std::uint32_t line;
    std::uint32_t column;
  } refused[] = {
      {"[" + repeated("a.", 45000) + "a]\n" + repeated("b.", 45000) + "b = 1\n", 1, 2},
      {"x = 1\n" + repeated("a.", 256) + "a = 1\n", 2, 1},
      {"[" + repeated("a.", 200) + "a]\n  " + repeated("b.", 55) + "b = 1\n", 2, 3},
      {"[[" + repeated("a.", 255) + "a]]\n", 1, 3},
      {"x = [{ a = 1 }, { " + repeated("b.", 255) + "b = 1 }]", 1, 19},
  };
  for (const auto& c : refused) {
    auto parsed = parse_raw_config(c.text);
    // Only the first 40 characters are shown on failure, as the first text is about 180,000
    // characters long.
    ASSERT_FALSE(parsed) << c.text.substr(0, 40);
    EXPECT_EQ(parsed.error().message, "Error while parsing document: exceeded maximum nesting depth of 256");
    ASSERT_TRUE(parsed.error().span);
    EXPECT_EQ(parsed.error().span->begin, (TextPosition{c.line, c.column})) << c.text.substr(0, 40);
    // The generic read must refuse the same texts, so the bound cannot live in the schema stage
    // alone.
    EXPECT_FALSE(parse_document(c.text)) << c.text.substr(0, 40);
  }

  // Texts at the limit, or with many dots and brackets that do not nest. The first three reach
  // exactly 256 levels: 256 parts, 200 + 56, and 255 plus one for the array of tables. They go
  // through parse_document because their keys are not in the schema and parse_raw_config would
  // refuse them.
  for (const std::string& text : {
           repeated("a.", 255) + "a = 1\n",
           "[" + repeated("a.", 199) + "a]\n" + repeated("b.", 55) + "b = 1\n",
           "[[" + repeated("a.", 254) + "a]]\n",
           "\"" + repeated(".", 300) + "\" = 1.5\ny = " + repeated("[", 200) + repeated("]", 200) + " # " +
               repeated("a.", 300),
           // A multi-line string ending in an escaped quote and one more quote, a literal key, and
           // a multi-line literal string ending in two more quotes.
           "s = \"\"\"\n" + repeated("a.{[", 300) + "\\\"\"\"\"\"\n'" + repeated("a.", 300) + "' = '''" +
               repeated(".[", 300) + "'''''\nf = [" + repeated("1.5, ", 300) + "]\n",
       }) {
    EXPECT_TRUE(parse_document(text)) << text.substr(0, 40) << parse_document(text).error().display().substr(0, 200);
  }
}

// The generic read keeps every key and value, validates nothing and holds keys in byte order.
TEST(RawConfig, DocumentKeepsEverything) {
  // The text has top-level keys in the order zeta, preview, alpha and an `extra` field the schema
  // does not know, so both sorting and the lack of validation show in the result.
  auto document = parse_document("zeta = 1\n[preview]\nlayout = \"x\"\nextra = 1979-05-27T07:32:00Z\n[alpha]\nb = 2.5\n");
  ASSERT_TRUE(document) << document.error().display();
  std::vector<std::string> keys;
  // The key's text is copied into an owned string, which lets the whole order be compared in one
  // check.
  for (const auto& [key, value] : *document) keys.emplace_back(key.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "preview", "zeta"}));
  EXPECT_EQ(document->at_path("preview.layout").value<std::string>(), "x");
  EXPECT_TRUE(document->at_path("preview.extra").is_date_time());
  EXPECT_EQ(document->at_path("alpha.b").value<double>(), 2.5);

  auto bad = parse_document("a = 1\na = 2\n");
  ASSERT_FALSE(bad);
  // A duplicate key is placed at the second definition, not the first.
  EXPECT_EQ(bad.error().span->begin.line, 2u);
}

}  // namespace
}  // namespace ovix::config
