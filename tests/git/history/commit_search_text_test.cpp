// The text a history search matches: fields in a fixed order, fully lower-cased.
#include <gtest/gtest.h>

#include "git/history/commit.hpp"

namespace ovix::git::history {
namespace {

Commit commit(std::vector<std::string> refs, std::string author, std::string subject) {
  return Commit{"ABCDEF0123456789abcdef0123456789ABCDEF01", {}, std::move(refs), std::move(author),
                "2024-01-01T00:00:00+00:00", std::move(subject)};
}

TEST(CommitSearchText, JoinsAndLowerCases) {
  struct Case {
    Commit commit;
    std::string expected;
  };
  const Case cases[] = {
      {commit({"HEAD -> refs/heads/Main", "tag: refs/tags/V1"}, "Ann", "Fix Parser"),
       "abcdef0123456789abcdef0123456789abcdef01 head -> refs/heads/main tag: refs/tags/v1 ann fix parser"},
      // No refs: two spaces between the id and the author.
      {commit({}, "Ann", "X"), "abcdef0123456789abcdef0123456789abcdef01  ann x"},
      // Beyond ASCII: Greek, Cyrillic, full-width Latin and the dotted capital I.
      {commit({}, "ΆΝΝΑ Ωμέγα", "ПРИВЕТ ＡＢＣ"),
       "abcdef0123456789abcdef0123456789abcdef01  άννα ωμέγα привет ａｂｃ"},
      {commit({}, "\xC4\xB0", "\xC3\x84"), "abcdef0123456789abcdef0123456789abcdef01  i\xCC\x87 \xC3\xA4"},
      // Final sigma follows the full mapping's context rule.
      {commit({}, "ΟΔΟΣ ΣΑ", ""), "abcdef0123456789abcdef0123456789abcdef01  οδο\xCF\x82 \xCF\x83α "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.commit.search_text(), c.expected);
}

}  // namespace
}  // namespace ovix::git::history
