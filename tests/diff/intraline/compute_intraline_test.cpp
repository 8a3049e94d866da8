// Changed characters of replaced lines, a character being an extended grapheme cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// The table filled cell by cell and walked as described above, for texts whose characters are
// each one code point (every cluster of these texts is one).
std::pair<Ranges, Ranges> plain_table_ranges(const std::string& old_text, const std::string& new_text) {
  auto tokens = [](const std::string& text) {
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) offsets.push_back(k);
    }
    offsets.push_back(text.size());
    return offsets;
  };
  const auto a = tokens(old_text);
  const auto b = tokens(new_text);
  const std::size_t n = a.size() - 1;
  const std::size_t m = b.size() - 1;
  auto token = [](const std::string& text, const std::vector<std::size_t>& offsets, std::size_t k) {
    return text.substr(offsets[k], offsets[k + 1] - offsets[k]);
  };
  std::vector<std::vector<std::uint32_t>> cell(n + 1, std::vector<std::uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      cell[i][j] = token(old_text, a, i) == token(new_text, b, j) ? cell[i + 1][j + 1] + 1
                                                                  : std::max(cell[i + 1][j], cell[i][j + 1]);
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> matches;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (token(old_text, a, i) == token(new_text, b, j)) {
      matches.emplace_back(i++, j++);
    } else if (cell[i + 1][j] >= cell[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  std::vector<bool> old_kept(n, false), new_kept(m, false);
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const auto [i, j] = matches[k];
    const bool near = (i > j ? i - j : j - i) <= 1;
    const bool after = k > 0 && matches[k - 1] == std::pair(i - 1, j - 1);
    const bool before = k + 1 < matches.size() && matches[k + 1] == std::pair(i + 1, j + 1);
    if (near || after || before) old_kept[i] = new_kept[j] = true;
  }
  auto ranges = [](const std::vector<std::size_t>& offsets, const std::vector<bool>& kept) {
    Ranges out;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (kept[k]) continue;
      if (!out.empty() && out.back().end == offsets[k]) {
        out.back().end = offsets[k + 1];
      } else {
        out.push_back({offsets[k], offsets[k + 1]});
      }
    }
    return out;
  };
  return {ranges(a, old_kept), ranges(b, new_kept)};
}

TEST(ComputeIntraline, LongPairsMatchTheCellByCellTable) {
  // Few distinct characters make many ties; lengths around 64, 128 and 192 characters cross the
  // word boundaries of a packed table; the two-byte letters are clusters of their own.
  const std::vector<std::string> alphabet{"a", "b", "c", "\xC3\xA9", "\xC3\xBC"};
  std::mt19937 random(20261217);
  auto letters_of = [&](std::size_t length, std::size_t letters) {
    std::vector<std::size_t> out(length);
    for (auto& letter : out) letter = random() % letters;
    return out;
  };
  auto joined = [&](const std::vector<std::size_t>& letters) {
    std::string out;
    for (const std::size_t letter : letters) out += alphabet[letter];
    return out;
  };
  const std::size_t lengths[] = {0, 1, 2, 63, 64, 65, 100, 127, 128, 129, 191, 192, 193, 250};
  for (const std::size_t old_length : lengths) {
    for (const std::size_t new_length : lengths) {
      for (const std::size_t letters : {std::size_t{2}, alphabet.size()}) {
        const auto old_letters = letters_of(old_length, letters);
        auto new_letters = letters_of(new_length, letters);
        // Half of the pairs share most of their text, as a line and its edit do.
        if (random() % 2 == 0) {
          new_letters = old_letters;
          new_letters.resize(new_length, 0);
          for (int edit = 0; edit < 4 && new_length > 0; ++edit)
            new_letters[random() % new_length] = random() % letters;
        }
        const std::string old_text = joined(old_letters);
        const std::string new_text = joined(new_letters);
        EXPECT_EQ(pair_ranges(old_text, new_text), plain_table_ranges(old_text, new_text))
            << old_text << " -> " << new_text;
      }
    }
  }
}

TEST(ComputeIntraline, ALargeDiffGivesEachHunkWhatItGetsAlone) {
  // Enough lines to be shared out among threads; hunks of different shapes and lengths.
  std::vector<std::vector<DiffLine>> hunks;
  for (int h = 0; h < 60; ++h) {
    std::vector<DiffLine> lines{ctx("kept")};
    const int pairs = 40 + (h * 37) % 200;
    for (int k = 0; k < pairs; ++k) lines.push_back(del("value " + std::to_string(k * h) + " of hunk"));
    for (int k = 0; k < pairs - h % 3; ++k) lines.push_back(add("value " + std::to_string(k * h + h) + " in hunk"));
    hunks.push_back(std::move(lines));
  }
  const ExactDiff together = computed(hunks);
  for (std::size_t h = 0; h < hunks.size(); ++h) {
    const ExactDiff alone = computed({hunks[h]});
    EXPECT_EQ(together.files[0].hunks[h].lines, alone.files[0].hunks[0].lines) << "hunk " << h;
  }
}

}  // namespace
}  // namespace ovix::diff::intraline
