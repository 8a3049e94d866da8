/*
 * Checks how untrusted text is made fit for display. quoted_value() wraps a value in quotes and
 * escapes what would be invisible or misleading, while lossy_utf8() and display_path() only
 * replace bytes that are not valid UTF-8.
 */
#include "config/display_text.hpp"

#include <gtest/gtest.h>

#include "platform/utf8.hpp"

namespace ovix::config {

using platform::append_utf8;
using platform::decode_utf8;
using platform::lossy_utf8;
namespace {

using namespace std::string_literals;

TEST(DisplayText, QuotedForm) {
  struct Case {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"dark", R"("dark")"},
      {"", R"("")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"it's", R"("it's")"},
      {"\t\r\n"s + '\0', R"("\t\r\n\0")"},
      {"\x01\x1b[31m\x7f", R"("\u{1}\u{1b}[31m\u{7f}")"},
      {"é日本 ~", "\"é日本 ~\""},
      {"\u0085", R"("\u{85}")"},         // C1 control
      {"a\u200bb", R"("a\u{200b}b")"},   // zero-width space
      {"\u202eevil", R"("\u{202e}evil")"},  // bidirectional override
      {"\u2028", R"("\u{2028}")"},
      {"\u0378", R"("\u{378}")"},        // unassigned
      {"\u0301e", R"("\u{301}e")"},      // a combining mark would sit on the quote
      {"e\u0301", "\"e\u0301\""},
      {"a\xff", "\"a\uFFFD\""},
  };
  // The expected form is printed on failure, since the raw input may hold control characters.
  for (const auto& c : cases) EXPECT_EQ(quoted_value(c.text), c.quoted) << c.quoted;
}

// A cut-off but well-begun sequence gives one U+FFFD in total, whereas bytes that can never start
// or continue a valid one are replaced singly: \xed\xa0\x80 gives three.
TEST(DisplayText, LossyUtf8ReplacesEachMaximalBadSubpart) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain/path", "plain/path"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a\xff" "b", "a\uFFFDb"},
      {"a\xc3", "a\uFFFD"},
      {"\xe2\x82z", "\uFFFDz"},                          // truncated three-byte form: one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80\x80", "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.text;

  // \xe9 opens a three-byte form, but "p" cannot continue it, so only that byte is replaced and
  // "po" survives.
  EXPECT_EQ(display_path(std::filesystem::path("/tmp/r\xe9po/x")), "/tmp/r\uFFFDpo/x");
  EXPECT_EQ(display_path(std::filesystem::path("/tmp/répo")), "/tmp/répo");
}

}  // namespace
}  // namespace ovix::config
