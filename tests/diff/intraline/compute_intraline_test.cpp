// Changed characters of replaced lines, a character being an extended grapheme cluster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/intraline/compute_intraline.hpp"

namespace ovix::diff::intraline {
namespace {

using git::diff::ByteRange;
using git::diff::DiffLine;
using git::diff::ExactDiff;
using git::diff::LineKind;
using Ranges = std::vector<ByteRange>;

DiffLine line(LineKind kind, std::string text) {
  DiffLine out;
  out.text = std::move(text);
  out.kind = kind;
  return out;
}
DiffLine del(std::string text) { return line(LineKind::Removed, std::move(text)); }
DiffLine add(std::string text) { return line(LineKind::Added, std::move(text)); }
DiffLine ctx(std::string text) { return line(LineKind::Context, std::move(text)); }
DiffLine marker() { return line(LineKind::NoNewlineMarker, "No newline at end of file"); }

// One file with one hunk per list, computed.
ExactDiff computed(std::vector<std::vector<DiffLine>> hunks) {
  ExactDiff diff;
  auto& file = diff.files.emplace_back();
  for (auto& lines : hunks) file.hunks.emplace_back().lines = std::move(lines);
  compute_intraline(diff);
  return diff;
}

std::vector<Ranges> ranges_of(const ExactDiff& diff) {
  std::vector<Ranges> out;
  for (const auto& hunk : diff.files[0].hunks) {
    for (const auto& l : hunk.lines) out.push_back(l.ranges);
  }
  return out;
}

std::pair<Ranges, Ranges> pair_ranges(std::string old_text, std::string new_text) {
  const auto ranges = ranges_of(computed({{del(std::move(old_text)), add(std::move(new_text))}}));
  return {ranges[0], ranges[1]};
}

TEST(ComputeIntraline, PairsCompareClusterByCluster) {
  const std::string a(1000, 'a');
  struct Case {
    std::string old_text;
    std::string new_text;
    Ranges old_ranges;
    Ranges new_ranges;
  };
  const Case cases[] = {
      {"ab", "ba", {{0, 1}}, {{1, 2}}},                  // a tie skips the old token first
      {"aq", "xyza", {{0, 2}}, {{0, 4}}},                // an isolated match far off the diagonal is dropped
      {"ab", "xyzab", {}, {{0, 3}}},                     // a diagonal run far off stays
      {"", "abc", {}, {{0, 3}}},                         // an empty line has nothing to mark
      {"same", "same", {}, {}},                          // equal texts mark nothing
      {"let x = 1;", "let y = 2;", {{4, 5}, {8, 9}}, {{4, 5}, {8, 9}}},
      {"e\u0301x", "e\u0300x", {{0, 3}}, {{0, 3}}},      // the letter is marked with its accent
      {"a\U0001F469\u200D\U0001F4BBb", "a\U0001F469b", {{1, 12}}, {{1, 5}}},  // an emoji sequence is one token
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA0", {{3, 5}}, {{3, 5}}},  // two-byte letters, never half of one
      {"a\xFF" "b", "ab", {{0, 3}}, {{0, 2}}},           // not UTF-8: both lines whole
      {"ab", "a\xC3", {{0, 2}}, {{0, 2}}},
      {a, a.substr(1) + "b", {{999, 1000}}, {{999, 1000}}},    // 1,000 x 1,000 tokens are compared
      {a + "a", a.substr(1) + "b", {{0, 1001}}, {{0, 1000}}},  // 1,001 x 1,000 are not
  };
  for (const Case& c : cases) {
    const auto [old_ranges, new_ranges] = pair_ranges(c.old_text, c.new_text);
    EXPECT_EQ(old_ranges, c.old_ranges) << c.old_text.substr(0, 20) << " -> " << c.new_text.substr(0, 20);
    EXPECT_EQ(new_ranges, c.new_ranges) << c.old_text.substr(0, 20) << " -> " << c.new_text.substr(0, 20);
  }
}

TEST(ComputeIntraline, BlocksPairByPositionAndMarkLeftoversWhole) {
  struct Case {
    std::string name;
    std::vector<DiffLine> lines;
    std::vector<Ranges> ranges;
  };
  const Case cases[] = {
      {"three removed, one added",
       {del("ab"), del("cd"), del("ef"), add("ba")},
       {{{0, 1}}, {{0, 2}}, {{0, 2}}, {{1, 2}}}},
      {"one removed, two added", {del("ab"), add("ba"), add("xyz")}, {{{0, 1}}, {{1, 2}}, {{0, 3}}}},
      {"added without a removed run before", {ctx("c"), add("a"), add("b")}, {{}, {}, {}}},
      {"removed without an added run after", {del("a"), del(""), ctx("c"), add("b")}, {{{0, 1}}, {}, {}, {}}},
      {"a marker ends the block",
       {del("ab"), marker(), add("ba"), marker()},
       {{{0, 2}}, {}, {}, {}}},
      {"two blocks", {del("ab"), add("ba"), ctx("x"), del("aq"), add("xyza")},
       {{{0, 1}}, {{1, 2}}, {}, {{0, 2}}, {{0, 4}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ranges_of(computed({c.lines})), c.ranges) << c.name;
}

TEST(ComputeIntraline, EarlierRangesAreReplaced) {
  std::vector<DiffLine> lines{ctx("a"), del("ab"), add("ab"), add("x")};
  for (auto& l : lines) l.ranges = {{0, 1}};
  EXPECT_EQ(ranges_of(computed({lines})), (std::vector<Ranges>{{}, {}, {}, {{0, 1}}}));
}

TEST(ComputeIntraline, AReusedTableGivesWhatAFreshOneGives) {
  // A large pair first leaves its cells behind; the small pairs after it must not see them.
  const std::string a(900, 'a');
  const ExactDiff together = computed({{del(a), add(a.substr(1) + "b")}, {del("ab"), add("ba")}, {del("aq"), add("xyza")}});
  const auto ranges = ranges_of(together);
  EXPECT_EQ(ranges[2], (Ranges{{0, 1}}));
  EXPECT_EQ(ranges[3], (Ranges{{1, 2}}));
  EXPECT_EQ(ranges[4], (Ranges{{0, 2}}));
  EXPECT_EQ(ranges[5], (Ranges{{0, 4}}));
}

}  // namespace
}  // namespace ovix::diff::intraline
