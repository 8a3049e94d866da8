// The user's own text survives an edit: each layout is edited and compared byte for byte with
// the text expected, whose only difference from the original is the intended change.
#include "config/table_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/document.hpp"

namespace ovix::config {
namespace {

// One edit: `what` names the layout in a failure, and `before` and `after` are whole files, so a
// change to any byte outside the intended edit shows up.
struct Case {
  const char* what;
  std::string before;
  std::string after;
};

// The defaults: layout "unified", scope "patch", whitespace "exact", word-wrap false.
const std::vector<KeySetting>& defaults() {
  // The order matters to the expected texts: keys a table lacks are added in this order. An empty
  // table thus gets layout, scope, whitespace, word-wrap, while a table already holding layout and
  // word-wrap gets scope and then whitespace after its last value.
  static const std::vector<KeySetting> values = {
      {"layout", std::string("unified")},
      {"scope", std::string("patch")},
      {"whitespace", std::string("exact")},
      {"word-wrap", false},
  };
  return values;
}

// A value is replaced in place and its trailing comment stays. Missing keys take the form the
// table already has: plain lines under a header, `preview.` lines for dotted keys, entries inside
// the braces of an inline table. They go directly after the last value, so the blank line and the
// comment before the next header stay with that next table.
TEST(TableEdit, PreviewKeysAreSetWhereTheyStandInEveryLayout) {
  const Case cases[] = {
      {"a header table: comments, order, spacing, key quoting and trailing comments stay; missing keys "
       "follow the table's last value",
       "# my settings\n[keymap]\ngg = \"motion.top\" # jump\n\n[ preview ] # mine\n  \"layout\"='intraline'   # wide\n"
       "# between\n'word-wrap' = true\n\n# about trust\n[trust]\nrepositories = [\"/r\"]\n",
       "# my settings\n[keymap]\ngg = \"motion.top\" # jump\n\n[ preview ] # mine\n  \"layout\"=\"unified\"   # wide\n"
       "# between\n'word-wrap' = false\nscope = \"patch\"\nwhitespace = \"exact\"\n\n# about trust\n[trust]\n"
       "repositories = [\"/r\"]\n"},
      {"dotted keys: the value replaced with its comment kept, missing keys added as dotted lines",
       "# top\npreview.layout = \"intraline\"  # dotted\n\"preview\" . 'word-wrap' = true\n# after\n\n[keymap]\n"
       "q = \"app.quit\"\n",
       "# top\npreview.layout = \"unified\"  # dotted\n\"preview\" . 'word-wrap' = false\npreview.scope = \"patch\"\n"
       "preview.whitespace = \"exact\"\n# after\n\n[keymap]\nq = \"app.quit\"\n"},
      {"an inline table: entries replaced and added inside its braces",
       "preview = { layout = \"intraline\", \"word-wrap\" = true }  # inline\n# end\n",
       "preview = { layout = \"unified\", \"word-wrap\" = false, scope = \"patch\", whitespace = \"exact\" }  # "
       "inline\n"
       "# end\n"},
      {"an empty inline table", "preview = {  } # none yet\n",
       "preview = { layout = \"unified\", scope = \"patch\", whitespace = \"exact\", word-wrap = false } # none yet\n"},
      {"an empty header table: the keys follow its header line",
       "[preview] # empty\n# keep me\n\n[keymap]\nq = \"app.quit\"\n",
       "[preview] # empty\nlayout = \"unified\"\nscope = \"patch\"\nwhitespace = \"exact\"\nword-wrap = false\n"
       "# keep me\n\n[keymap]\nq = \"app.quit\"\n"},
      {"no table, and no final line ending: appended after a blank line",
       "# only a comment\n[appearance]\ntheme = \"terminal\"",
       "# only a comment\n[appearance]\ntheme = \"terminal\"\n\n[preview]\nlayout = \"unified\"\nscope = \"patch\"\n"
       "whitespace = \"exact\"\nword-wrap = false\n"},
      {"an empty file", "",
       "[preview]\nlayout = \"unified\"\nscope = \"patch\"\nwhitespace = \"exact\"\nword-wrap = false\n"},
      {"CRLF line endings are kept, also on the added lines",
       "# c\r\n[preview]\r\nlayout = \"intraline\" # x\r\n# end\r\n",
       "# c\r\n[preview]\r\nlayout = \"unified\" # x\r\nscope = \"patch\"\r\nwhitespace = \"exact\"\r\n"
       "word-wrap = false\r\n# end\r\n"},
      {"values already meaning the wanted ones stay as written",
       "[preview]\nlayout = 'unified'\nscope = \"\"\"patch\"\"\"\nwhitespace = \"\\u0065xact\" # escaped\n"
       "word-wrap = false\n",
       "[preview]\nlayout = 'unified'\nscope = \"\"\"patch\"\"\"\nwhitespace = \"\\u0065xact\" # escaped\n"
       "word-wrap = false\n"},
      {"multi-line strings are replaced whole",
       "[preview]\nlayout = \"\"\"\nintraline\"\"\" # ml\nscope = '''whole-file'''\nwhitespace = \"exact\"\n"
       "word-wrap = false\n",
       "[preview]\nlayout = \"unified\" # ml\nscope = \"patch\"\nwhitespace = \"exact\"\nword-wrap = false\n"},
      {"a byte order mark and wide characters before a value on its line",
       "\xEF\xBB\xBFpreview = { \"\xC3\xA9t\xC3\xA9\" = \"\xE2\x9C\x93\", layout = \"intraline\" }\n",
       "\xEF\xBB\xBFpreview = { \"\xC3\xA9t\xC3\xA9\" = \"\xE2\x9C\x93\", layout = \"unified\", scope = \"patch\", "
       "whitespace = \"exact\", word-wrap = false }\n"},
      {"a table header after a multi-line array",
       "[trust]\nrepositories = [\n  \"/a\",\n]\n[preview]\nlayout = \"intraline\"\n",
       "[trust]\nrepositories = [\n  \"/a\",\n]\n[preview]\nlayout = \"unified\"\nscope = \"patch\"\n"
       "whitespace = \"exact\"\nword-wrap = false\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto edited = set_table_keys(c.before, "preview", defaults());
    // The assertion has to come before the dereference below. It ends the whole test, so the
    // layouts after a refused one are not tried.
    ASSERT_TRUE(edited) << edited.error();
    EXPECT_EQ(*edited, c.after);
  }
}

// The edit handles this as plain text; no such directory is created for these tests.
constexpr const char* kPath = "/home/me/repo";

// The last element decides the form. If it starts its own line, the new path gets a line with the
// same indentation; if it shares its line with another element, the path joins that line. A
// trailing comma is kept if there was one. Otherwise the comma goes right after the old last
// element, before its comment: `"/b" # b` becomes `"/b", # b` and the new line ends without a
// comma.
TEST(TableEdit, ATrustedPathJoinsTheArrayWhereItIs) {
  // A commented-out element such as `# "/old",` is no element, so the path lands after `'/p'` and
  // before that comment. With no element to copy from, a multi-line array gets four spaces and a
  // trailing comma, while `[ ]` stays on one line. A path already present is recognised by its
  // value, so the single-quoted spelling counts and the text comes back unchanged.
  const Case cases[] = {
      {"one element a line, comments between elements, trailing comma: a new line indented as the last",
       "# trusted\n[trust]\nrepositories = [\n    # work\n    \"/w\",  # the work one\n\n    # play\n"
       "    '/p', # last\n    # \"/old\",\n]  # end\n[keymap]\nq = \"app.quit\"\n",
       "# trusted\n[trust]\nrepositories = [\n    # work\n    \"/w\",  # the work one\n\n    # play\n"
       "    '/p', # last\n    \"/home/me/repo\",\n    # \"/old\",\n]  # end\n[keymap]\nq = \"app.quit\"\n"},
      {"one element a line without a trailing comma: the comma goes after the old last element",
       "[trust]\nrepositories = [\n\t\"/a\",\n\t\"/b\" # b\n]\n",
       "[trust]\nrepositories = [\n\t\"/a\",\n\t\"/b\", # b\n\t\"/home/me/repo\"\n]\n"},
      {"the closing bracket on the last element's line", "[trust]\nrepositories = [\n  \"/a\",\n  \"/b\"]\n",
       "[trust]\nrepositories = [\n  \"/a\",\n  \"/b\",\n  \"/home/me/repo\"]\n"},
      {"an inline array keeps its one line", "[trust]\nrepositories = [\"/a\", '/b'] # both\n",
       "[trust]\nrepositories = [\"/a\", '/b', \"/home/me/repo\"] # both\n"},
      {"an inline array with a trailing comma", "[trust]\nrepositories = [ \"/a\", ]\n",
       "[trust]\nrepositories = [ \"/a\", \"/home/me/repo\", ]\n"},
      {"several elements on the last line of a multi-line array stay on one line",
       "[trust]\nrepositories = [ \"/a\",\n  \"/b\", \"/c\"\n]\n",
       "[trust]\nrepositories = [ \"/a\",\n  \"/b\", \"/c\", \"/home/me/repo\"\n]\n"},
      {"an empty array", "[trust]\nrepositories = [ ] # none\n",
       "[trust]\nrepositories = [\"/home/me/repo\"] # none\n"},
      {"an empty multi-line array holding a comment", "[trust]\nrepositories = [\n  # nothing yet\n]\n",
       "[trust]\nrepositories = [\n  # nothing yet\n    \"/home/me/repo\",\n]\n"},
      {"CRLF line endings", "[trust]\r\nrepositories = [\r\n  \"/a\", # a\r\n]\r\n",
       "[trust]\r\nrepositories = [\r\n  \"/a\", # a\r\n  \"/home/me/repo\",\r\n]\r\n"},
      {"dotted keys", "trust.repositories = [\"/a\"]  # dotted\n",
       "trust.repositories = [\"/a\", \"/home/me/repo\"]  # dotted\n"},
      {"an inline table", "trust = { repositories = [\"/a\"] } # inline\n",
       "trust = { repositories = [\"/a\", \"/home/me/repo\"] } # inline\n"},
      {"an empty inline table", "trust = {} # later\n", "trust = { repositories = [\"/home/me/repo\"] } # later\n"},
      {"an empty header table", "[trust] # paths\n# none\n[keymap]\nq = \"app.quit\"\n",
       "[trust] # paths\nrepositories = [\n    \"/home/me/repo\",\n]\n# none\n[keymap]\nq = \"app.quit\"\n"},
      {"no table", "# mine\n[keymap]\nq = \"app.quit\"\n",
       "# mine\n[keymap]\nq = \"app.quit\"\n\n[trust]\nrepositories = [\n    \"/home/me/repo\",\n]\n"},
      {"already trusted, written as a literal string: nothing changes",
       "[trust]\nrepositories = [\n  '/home/me/repo', # mine\n]\n",
       "[trust]\nrepositories = [\n  '/home/me/repo', # mine\n]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unlike the preview edit, this names a table and the array inside it. Either may be absent,
    // in which case the expected texts show it being created.
    const auto edited = add_string_to_array(c.before, "trust", "repositories", kPath);
    ASSERT_TRUE(edited) << edited.error();
    EXPECT_EQ(*edited, c.after);
  }
}

TEST(TableEdit, APathIsWrittenAsABasicStringThatReadsBackExactly) {
  // Holds what needs care in a quoted string: the quote, the backslash, control characters with
  // and without a short escape, DEL, and a two-byte character. The NUL is appended on its own
  // because inside the literal it would end the string early.
  const std::string path = std::string("/tmp/a\"b\\c 'd' \x01\x1f\x7f\t\n\r\b\f \xC3\xA9") + '\0' + "end";
  const std::string quoted = toml_basic_string(path);
  EXPECT_EQ(quoted, "\"/tmp/a\\\"b\\\\c 'd' \\u0001\\u001F\\u007F\\t\\n\\r\\b\\f \xC3\xA9\\u0000end\"");
  const auto edited = add_string_to_array("[trust]\nrepositories = [\n  \"/a\",\n]\n", "trust", "repositories", path);
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_EQ(*edited, "[trust]\nrepositories = [\n  \"/a\",\n  " + quoted + ",\n]\n");
  // Reading the edited text back proves the escapes lose nothing. The new path is at index 1
  // because `"/a"` keeps index 0, and the comparison also fails if that element is missing or not
  // a string.
  const auto document = parse_document(*edited);
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)["trust"]["repositories"][1].value<std::string>(), path);
}

// Valid TOML can still have the wrong shape for an edit. The refusal is an error text in place of
// a result, so a caller has no half-edited file to write by mistake.
TEST(TableEdit, ATableOfAnotherKindIsRefused) {
  // Each text is put through both edits. In the second, `[trust]` is a proper table but
  // `repositories` is a string, so the refusal names the inner key and not the table.
  const struct {
    std::string text;
    std::string preview;  // the preview edit's refusal
    std::string trust;    // the trust edit's refusal
  } cases[] = {
      {"preview = [\"unified\", \"patch\", \"exact\", false]\ntrust = [[\"/a\"]]\n", "[preview] must be a table",
       "[trust] must be a table"},
      {"preview = \"unified\"\n[trust]\nrepositories = \"/a\"\n", "[preview] must be a table",
       "trust.repositories must be an array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto preview = set_table_keys(c.text, "preview", defaults());
    // `error()` may be read only once the edit is known to have failed, hence an assertion and not
    // an expectation.
    ASSERT_FALSE(preview);
    EXPECT_EQ(preview.error(), c.preview);
    const auto trust = add_string_to_array(c.text, "trust", "repositories", kPath);
    ASSERT_FALSE(trust);
    EXPECT_EQ(trust.error(), c.trust);
  }
}

}  // namespace
}  // namespace ovix::config
