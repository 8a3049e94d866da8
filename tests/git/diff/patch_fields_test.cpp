// Fields of patch header lines: strict hunk numbers, lenient modes, ids and similarity.
#include <gtest/gtest.h>

#include <limits>

#include "git/diff/patch_fields.hpp"

namespace ovix::git::diff {
namespace {

// A mode is octal text with at most one leading plus sign, and the whole text must parse. A
// trailing space, a carriage return, the digit 8 or a full-width digit gives nullopt instead of
// the part read so far. The limit is 32 bits: 37777777777 is 2^32 - 1 and fits, while 40000000000
// is 2^32 and does not.
TEST(PatchFields, OctalModes) {
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"100644", 0100644u},   {"+160000", 0160000u},  {"0", 0u},
      {"37777777777", 0xffffffffu},  // the largest 32-bit value
      {"40000000000", std::nullopt}, {"", std::nullopt},     {"+", std::nullopt},
      {"-1", std::nullopt},          {"100648", std::nullopt}, {"100644 ", std::nullopt},
      {"100644\r", std::nullopt},    {"++1", std::nullopt},  {"\xef\xbc\x91", std::nullopt},
  };
  for (const auto& [text, mode] : cases) EXPECT_EQ(parse_octal_mode(text), mode) << text;
}

// Hunk numbers are decimal and follow the same strict rules as modes, but a bad one is an error
// that stops the parse. A bad similarity is merely absent.
TEST(PatchFields, HunkNumbersAndSimilarity) {
  EXPECT_EQ(parse_hunk_number("0"), 0u);
  EXPECT_EQ(parse_hunk_number("+7"), 7u);
  EXPECT_EQ(parse_hunk_number("4294967295"), std::numeric_limits<std::uint32_t>::max());
  for (std::string_view bad : {"4294967296", "", "+", "-1", "1a", " 1", "99999999999999999999"}) {
    EXPECT_EQ(parse_hunk_number(bad), std::unexpected(PatchParseError::MalformedHunkHeader)) << bad;
  }
  EXPECT_EQ(parse_similarity("87%"), 87);
  EXPECT_EQ(parse_similarity("100%"), 100);
  // The percent sign is optional and the value is not held to 100. 255 is accepted and 300 is not,
  // and at most one percent sign is dropped before the digits are read.
  EXPECT_EQ(parse_similarity("255"), 255);
  EXPECT_EQ(parse_similarity("300%"), std::nullopt);
  EXPECT_EQ(parse_similarity("87%%"), std::nullopt);
  EXPECT_EQ(parse_similarity("%"), std::nullopt);
}

// The ids and the mode are read independently. Without a ".." both ids stay unset yet the mode is
// still taken, and an id that is not UTF-8 is lost without harming the other one. The mode is the
// second word alone, so "extra" is ignored but a trailing carriage return spoils it.
TEST(PatchFields, IndexLines) {
  struct Case {
    std::string_view rest;
    std::optional<std::string> old_id, new_id;
    std::optional<std::uint32_t> mode;
  };
  const Case cases[] = {
      {"0000000..1111111 100644", "0000000", "1111111", 0100644},
      {"abc..def", "abc", "def", std::nullopt},
      {"abc..def 100644 extra", "abc", "def", 0100644},
      {"abc..def 100644\r", "abc", "def", std::nullopt},
      {"a,b..c 100644", "a,b", "c", 0100644},  // a combined diff's two parents
      {"..", "", "", std::nullopt},
      {"abc 100644", std::nullopt, std::nullopt, 0100644},
      {"\xff..def", std::nullopt, "def", std::nullopt},
  };
  for (const auto& c : cases) {
    DiffFile file;
    parse_index_line(c.rest, file);
    EXPECT_EQ(file.old_id, c.old_id) << c.rest;
    EXPECT_EQ(file.new_id, c.new_id) << c.rest;
    EXPECT_EQ(file.old_mode, c.mode) << c.rest;
    EXPECT_EQ(file.new_mode, c.mode) << c.rest;
  }
  // One mode that is already set blocks the index line's mode for both sides, so old_mode stays
  // empty here instead of becoming 0100644.
  DiffFile moded;
  moded.new_mode = 0100755;
  parse_index_line("a..b 100644", moded);
  EXPECT_EQ(moded.old_mode, std::nullopt) << "a mode line came first";
  EXPECT_EQ(moded.new_mode, 0100755u);
}

TEST(PatchFields, HunkHeaders) {
  // The ranges are old start, old count, new start, new count. A count that is left out means 1,
  // so "-5 +7,2" gives 5, 1, 7, 2.
  const std::pair<std::string_view, HunkRanges> good[] = {
      {"@@ -1 +1,2 @@", {1, 1, 1, 2}},
      {"@@ -0,0 +1 @@", {0, 0, 1, 1}},
      {"@@ -5 +7,2 @@ fn main() {", {5, 1, 7, 2}},
      {"@@  -1,2   +3,4  extra @@", {1, 2, 3, 4}},
      {"@@ -+1,+2 ++3 @@", {1, 2, 3, 1}},
      {"@@ -1 +1 @@@@", {1, 1, 1, 1}},
      {"@@ -4294967295,0 +1 @@", {4294967295u, 0, 1, 1}},
  };
  for (const auto& [line, ranges] : good) EXPECT_EQ(parse_hunk_header(line), ranges) << line;
  // Only spaces separate the ranges, so a tab fails, and so does a comma with no count after it.
  for (std::string_view bad : {"@@ ", "@@ -1,2 +1,2", "@@ 1,2 +1,2 @@", "@@ -1 -1 @@", "@@ -1 @@", "@@ @@",
                               "@@ -1\t+1 @@", "@@ -1, +1 @@", "@@ -1,2,3 +1 @@", "@@ -4294967296 +1 @@",
                               "@@ -a +1 @@", "@@ - +1 @@"}) {
    EXPECT_EQ(parse_hunk_header(bad), std::unexpected(PatchParseError::MalformedHunkHeader)) << bad;
  }
}

}  // namespace
}  // namespace ovix::git::diff
