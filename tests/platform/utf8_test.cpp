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

TEST(Utf8, BoundariesFollowByteShapeAndValidityFollowsTheDecoder) {
  // `starts` marks each byte: '^' starts a character, '.' continues one.
  struct Case {
    std::string_view bytes;
    bool valid;
    std::string_view starts;
    std::size_t characters;
    std::size_t last_start;
  } cases[] = {
      {"", true, "", 0, 0},
      {"az", true, "^^", 2, 1},
      {"\xc3\xa9", true, "^.", 1, 0},
      {"a\xe2\x82\xac", true, "^^..", 2, 1},
      {"\xf0\x9f\x98\x80!", true, "^...^", 2, 4},
      // Truncated: still one character to step over, never a valid text.
      {"\xe2\x82", false, "^.", 1, 0},
      {"a\xf0\x9f\x98", false, "^^..", 2, 1},
      // Overlong, surrogate and past U+10FFFF: shaped like characters, refused by the decoder.
      {"\xc0\xaf", false, "^.", 1, 0},
      {"\xe0\x80\xaf", false, "^..", 1, 0},
      {"\xed\xa0\x80", false, "^..", 1, 0},
      {"\xf4\x90\x80\x80", false, "^...", 1, 0},
      // Stray continuation bytes join what is before them; at the start they never begin one.
      {"\x80", false, ".", 0, 0},
      {"a\x80\x80", false, "^..", 1, 0},
      {"\xc3\xa9\xa9", false, "^..", 1, 0},
      {"\xff", false, "^", 1, 0},
  };
  for (const auto& c : cases) {
    const std::string shown = testing::PrintToString(c.bytes);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << shown;
    std::string starts;
    for (const char byte : c.bytes) starts += is_utf8_continuation(byte) ? '.' : '^';
    EXPECT_EQ(starts, c.starts) << shown;
    for (std::size_t pos = 0; pos < c.bytes.size(); ++pos) {
      EXPECT_EQ(is_utf8_boundary(c.bytes, pos), c.starts[pos] == '^') << shown << " at " << pos;
    }
    EXPECT_TRUE(is_utf8_boundary(c.bytes, c.bytes.size())) << shown;
    EXPECT_EQ(utf8_character_count(c.bytes), c.characters) << shown;
    EXPECT_EQ(previous_utf8_boundary(c.bytes, c.bytes.size()), c.last_start) << shown;
  }
}

TEST(Utf8, PreviousBoundaryStepsBackOneCharacterFromAnyPosition) {
  constexpr std::string_view text = "a\xe2\x82\xac\xc3\xa9";  // a, three bytes, two bytes
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 4}, {6, 4}};
  for (const auto& [pos, start] : cases) EXPECT_EQ(previous_utf8_boundary(text, pos), start) << "from " << pos;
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
