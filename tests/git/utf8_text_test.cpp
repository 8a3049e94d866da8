#include "git/utf8_text.hpp"

#include <gtest/gtest.h>

namespace ovix::git {
namespace {

using namespace std::string_view_literals;

TEST(Utf8Text, Validity) {
  struct Case {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\0"sv, true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xc0\x80", false},          // overlong NUL
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},
      {"\xe2\x82", false},          // cut short
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8Text, LossyDecodingReplacesEachMaximalBadSequence) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"ok", "ok"},
      {"a\xe0\xa0" "b", "a\xef\xbf\xbd" "b"},            // one truncated sequence, one replacement
      {"\xf0\x80", "\xef\xbf\xbd\xef\xbf\xbd"},          // 80 cannot follow F0: two
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc3\xa9\xc3", "\xc3\xa9\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

TEST(Utf8Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace(" \t\n\v\f\r x y \xc2\x85\xc2\xa0\xe3\x80\x80"), "x y");
  EXPECT_EQ(trim_unicode_whitespace("\xe2\x80\xa8" "a" "\xe2\x80\x8a"), "a");
  EXPECT_EQ(trim_unicode_whitespace("\xe2\x80\x8b" "a"), "\xe2\x80\x8b" "a");  // zero-width space is not white space
  EXPECT_EQ(trim_unicode_whitespace("  "), "");
  EXPECT_EQ(trim_unicode_whitespace(""), "");
}

}  // namespace
}  // namespace ovix::git
