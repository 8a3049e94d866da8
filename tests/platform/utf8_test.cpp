#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace ovix::platform {
namespace {

using namespace std::string_view_literals;
using Status = Utf8Prefix::Status;

// One table for both readers of the decoder: the verdict a stream of terminal input gets on the
// bytes so far, and what a reader of a whole text makes of the same bytes.
TEST(Utf8, StreamVerdictAndWholeTextReadingAgree) {
  struct Case {
    std::string_view bytes;
    Utf8Prefix prefix;
    std::string_view lossy;
  } cases[] = {
      {"", {Status::Incomplete, 0, 0}, ""},
      {"a", {Status::Valid, 1, U'a'}, "a"},
      {"\0"sv, {Status::Valid, 1, 0}, "\0"sv},
      {"\xc3\xa9!", {Status::Valid, 2, U'\u00e9'}, "\xc3\xa9!"},
      {"\xe0\xa0\x80", {Status::Valid, 3, U'\u0800'}, "\xe0\xa0\x80"},
      {"\xf4\x8f\xbf\xbf", {Status::Valid, 4, U'\U0010ffff'}, "\xf4\x8f\xbf\xbf"},
      // Cut short: a stream waits for more, a whole text replaces the rest once.
      {"\xc3", {Status::Incomplete, 0, 0}, "\xef\xbf\xbd"},
      {"\xe2\x82", {Status::Incomplete, 0, 0}, "\xef\xbf\xbd"},
      {"\xf0\x9f\x98", {Status::Incomplete, 0, 0}, "\xef\xbf\xbd"},
      // Overlong, surrogate and past U+10FFFF: refused at the second byte, however many follow.
      {"\xe0\x80", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf0\x80", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf4\x90", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc0\xaf", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
      // A valid start broken off: skipped whole, the breaking byte read anew.
      {"\xe2\x82z", {Status::Invalid, 2, 0}, "\xef\xbf\xbdz"},
      {"\xf0\x9f\x98\x1b", {Status::Invalid, 3, 0}, "\xef\xbf\xbd\x1b"},
      {"\x80", {Status::Invalid, 1, 0}, "\xef\xbf\xbd"},
      {"\xff\xfe", {Status::Invalid, 1, 0}, "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.bytes);
    EXPECT_EQ(decode_utf8_prefix(c.bytes), c.prefix) << shown;

    EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << shown;
    if (c.bytes.empty()) continue;
    std::size_t pos = 0;
    const auto whole = decode_utf8(c.bytes, pos);
    EXPECT_EQ(whole.has_value(), c.prefix.status == Status::Valid) << shown;
    if (whole) {
      EXPECT_EQ(*whole, c.prefix.value) << shown;
    }
    EXPECT_EQ(pos, c.prefix.status == Status::Incomplete ? c.bytes.size() : c.prefix.length) << shown;
  }
}

TEST(Utf8, Validity) {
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
      // Long ASCII runs are skipped a word at a time; what follows them is still checked.
      {"sixteen ascii by\xc3\xa9tes and more", true},
      {"seven b\x80", false},
      {"eight by\x80", false},
      {"nine byte\x80", false},
      {"a run of ascii bytes \xe2\x82", false},
      {"a run of ascii \xf0\x9f\x98\x80 then more ascii after it", true},
      {"a run of ascii \xed\xa0\x80 then more ascii after it", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, AsciiPrefixLength) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"plain", 5},
      {"eight by", 8},
      {"sixteen bytes ok", 16},
      {"\xc3\xa9", 0},
      {"seven b\xc3\xa9", 7},
      {"eight by\xc3\xa9", 8},
      {"the first word is fine\x80 rest", 22},
  };
  for (const auto& [bytes, length] : cases) {
    EXPECT_EQ(ascii_prefix_length(bytes), length) << testing::PrintToString(bytes);
  }
}

TEST(Utf8, LossyDecodingReplacesEachMaximalBadSequence) {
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
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace ovix::platform
