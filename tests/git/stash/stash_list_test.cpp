// The stash list: selectors, parents, keys with their ordinals.
#include <gtest/gtest.h>

#include "git/stash/stash_entry.hpp"
#include "support/read_error.hpp"

namespace ovix::git::stash {
namespace {

using test::describe;

// Forty characters from the hex alphabet, the length of a SHA-1 object name, so these pass the id
// check that shorter or non-hex text fails below.
const std::string kA(40, 'a');
const std::string kB(40, 'b');
const std::string kC(40, 'c');

// One record is five fields with a NUL between them and a line feed at the end. The NULs are
// appended as characters: the string literal "\0" would append nothing.
std::string stash_line(const std::string& selector, const std::string& id, const std::string& parents,
                       const std::string& subject = "WIP on main: 1234567 base") {
  return selector + '\0' + id + '\0' + parents + '\0' + "2024-01-02T03:04:05+01:00" + '\0' + subject + '\n';
}

TEST(StashList, ReadsEntriesAndKeys) {
  // The second record has its only parent wrapped in a tab, spaces and a form feed, so the first
  // parent has to be found by skipping white space, not by cutting at a fixed offset.
  auto stashes = parse_stash_list(stash_line("stash@{0}", kA, kB + " " + kC + " " + kA) +
                                  stash_line("stash@{1}", kB, "\t" + kC + "  \f"));
  ASSERT_TRUE(stashes) << describe(stashes.error());
  ASSERT_EQ(stashes->size(), 2u);
  const StashEntry& newest = (*stashes)[0];
  // The key holds the parents text as printed and the ordinal, but not the selector, which changes
  // with each push.
  EXPECT_EQ(newest.key, (StashKey{kA, kA, kB + " " + kC + " " + kA, "2024-01-02T03:04:05+01:00",
                                  "WIP on main: 1234567 base", 0}));
  EXPECT_EQ(newest.selector, "stash@{0}");
  EXPECT_EQ(newest.date, "2024-01-02T03:04:05+01:00");
  EXPECT_EQ(newest.subject, "WIP on main: 1234567 base");
  EXPECT_EQ(newest.first_parent, kB);
  EXPECT_TRUE(newest.paths.empty());
  EXPECT_EQ((*stashes)[1].first_parent, kC);
  // The key keeps the white space that first_parent has dropped.
  EXPECT_EQ((*stashes)[1].key.parents, "\t" + kC + "  \f");

  // Empty braces pass as a selector, and an empty parents field gives no first parent instead of
  // an error.
  auto no_parents = parse_stash_list(stash_line("stash@{}", kA, ""));
  ASSERT_TRUE(no_parents) << describe(no_parents.error());
  EXPECT_EQ((*no_parents)[0].first_parent, std::nullopt);
  auto empty = parse_stash_list("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(StashList, OrdinalsCountFromTheOldest) {
  // The lines are equal down to the selector, so only the ordinal can tell their keys apart.
  const std::string same = stash_line("stash@{9}", kA, kB);
  auto before = parse_stash_list(same + same + stash_line("stash@{9}", kA, kB, "other subject") + same);
  ASSERT_TRUE(before) << describe(before.error());
  std::vector<std::size_t> ordinals;
  for (const auto& s : *before) ordinals.push_back(s.key.ordinal);
  // Read from the last line up: same gets 0, the other subject starts its own count at 0, then
  // same gets 1 and 2.
  EXPECT_EQ(ordinals, (std::vector<std::size_t>{2, 1, 0, 0}));

  // A new, unrelated stash on top changes no existing key.
  auto after = parse_stash_list(stash_line("stash@{0}", kC, kB) + same + same +
                                stash_line("stash@{9}", kA, kB, "other subject") + same);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 5u);
  for (std::size_t i = 0; i < before->size(); ++i) EXPECT_EQ((*after)[i + 1].key, (*before)[i].key);
}

// A stash made on a branch whose name is not UTF-8 has such a subject: it is kept, escaped.
TEST(StashList, SubjectNamingABranchThatIsNotUtf8) {
  auto stashes = parse_stash_list(stash_line("stash@{0}", kA, kB, "WIP on br-caf\xe9: 1234567 base") +
                                  stash_line("stash@{1}", kB, kA, "On \xc0\xaf: x\\y"));
  ASSERT_TRUE(stashes) << describe(stashes.error());
  ASSERT_EQ(stashes->size(), 2u);
  EXPECT_EQ((*stashes)[0].subject, "WIP on br-caf\\xe9: 1234567 base");
  // The subject's own backslash is doubled, so it cannot be taken for the start of an escape such
  // as \xc0.
  EXPECT_EQ((*stashes)[1].subject, "On \\xc0\\xaf: x\\\\y");
}

TEST(StashList, RefusesMalformedRecords) {
  struct Case {
    std::string output;
    std::string_view error;
  };
  // The shortened id has 38 digits. The record with "date" has four fields, and a NUL inside the
  // subject makes six: both counts are refused with the same error.
  const Case cases[] = {
      {stash_line("stash@{0", kA, kB), kStashSelectorInvalid},
      {stash_line("stash", kA, kB), kStashSelectorInvalid},
      {stash_line("stash@{", kA, kB), kStashSelectorInvalid},
      {stash_line("stosh@{0}", kA, kB), kStashSelectorInvalid},
      {stash_line("stash@{\xff}", kA, kB), kStashFieldNotUtf8},
      {stash_line("stash@{0}", kA.substr(2), kB), kObjectIdNotHex},
      {stash_line("stash@{0}", kA, kB + " xyz"), kObjectIdNotHex},
      {std::string("stash@{0}") + '\0' + kA + '\0' + kB + '\0' + "date" + '\n', kRecordFieldsMissing},
      {stash_line("stash@{0}", kA, kB, std::string("x") + '\0' + "y"), kRecordFieldsMissing},
      // The first bad record fails the whole list.
      {stash_line("stash@{0}", kA, kB) + stash_line("bad", kA, kB), kStashSelectorInvalid},
  };
  for (const Case& c : cases) {
    auto stashes = parse_stash_list(c.output);
    ASSERT_FALSE(stashes) << c.error;
    EXPECT_EQ(describe(stashes.error()), c.error);
  }
}

}  // namespace
}  // namespace ovix::git::stash
