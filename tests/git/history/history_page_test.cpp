// History pages: the log record reader, the page cut with its "more" flag, and real pages of a
// repository with branches, tags and a long linear history.
#include <gtest/gtest.h>

#include "git/history/history_page.hpp"
#include "support/git_repo.hpp"
#include "support/linear_history.hpp"
#include "support/read_error.hpp"

namespace ovix::git::history {
namespace {

using test::describe;

// Checks history paging on three levels: the arguments given to Git, the parser fed with
// hand-built log output, and load_page run on throw-away repositories. The parser tests need no
// repository, because record and records produce the same NUL-separated layout that the format
// argument asks Git for. The load_page tests create known commits first and then compare ids,
// subjects, refs and the "more" flag with them. Results are tested for success before their fields
// are read, and failures are compared by their text or kind.
const std::string kA(40, 'a');
const std::string kB(40, 'b');
// 64 digits is the SHA-256 id length and 40 the SHA-1 one. With the capital letters, this id shows
// that the reader takes both lengths and upper-case hex.
const std::string kC(64, 'C');

// One log record as Git prints it under -z: six fields, each followed by a NUL.
std::string record(const std::string& id, const std::string& parents = "", const std::string& refs = "",
                   const std::string& subject = "subject") {
  // The NUL is added as a char. Written as the string literal "\0" it would count as an empty C
  // string, and the fields would run together.
  return id + '\0' + parents + '\0' + refs + '\0' + "Ann Author" + '\0' + "2024-01-02T03:04:05+01:00" + '\0' +
         subject + '\0';
}

std::string records(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += record(kA);
  return out;
}

// The program and its timeout come first; 30 seconds leaves ample room for the small repositories
// built here.
GitSettings settings() { return GitSettings{"git", std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024}; }

TEST(HistoryPage, Arguments) {
  auto args = page_arguments(0, 100);
  ASSERT_EQ(args.size(), 10u);
  EXPECT_EQ(args[0], "log");
  EXPECT_EQ(args[7], "--skip=0");
  // One commit more than the page is requested, so a 101st record tells that another page exists
  // without a second Git run.
  EXPECT_EQ(args[8], "--max-count=101");
  EXPECT_EQ(args[9], "--format=%H%x00%P%x00%D%x00%an%x00%aI%x00%s");
  EXPECT_EQ(page_arguments(300, 0)[7], "--skip=300");
  // A page size of 0 still asks for commits, so has_more can be answered even though none are
  // kept.
  EXPECT_EQ(page_arguments(0, 0)[8], "--max-count=2");
  // The extra one must not wrap: SIZE_MAX + 1 would become 0, so the count stays at SIZE_MAX.
  EXPECT_EQ(page_arguments(0, SIZE_MAX)[8], "--max-count=" + std::to_string(SIZE_MAX));
}

TEST(HistoryPage, ReadsRecords) {
  auto page = parse_page(record(kA, kB + " " + kC, "HEAD -> refs/heads/main, tag: refs/tags/v1", "Fix it") +
                             record(kB, kC) + record(kC),
                         7, 100);
  ASSERT_TRUE(page) << describe(page.error());
  EXPECT_EQ(page->offset, 7u);
  EXPECT_FALSE(page->has_more);
  ASSERT_EQ(page->commits.size(), 3u);
  const Commit& merge = page->commits[0];
  EXPECT_EQ(merge.id, kA);
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(merge.parents, (std::vector<std::string>{kB, kC}));
  EXPECT_EQ(merge.refs, (std::vector<std::string>{"HEAD -> refs/heads/main", "tag: refs/tags/v1"}));
  EXPECT_EQ(merge.author_name, "Ann Author");
  EXPECT_EQ(merge.author_date, "2024-01-02T03:04:05+01:00");
  EXPECT_EQ(merge.subject, "Fix it");
  // An empty refs field gives an empty list, not a list holding one empty name; the same holds for
  // parents below.
  EXPECT_TRUE(page->commits[1].refs.empty());
  EXPECT_TRUE(page->commits[2].parents.empty());
}

TEST(HistoryPage, CutsAtThePageSize) {
  struct Case {
    std::size_t listed;
    std::size_t page_size;
    std::size_t kept;
    bool has_more;
  };
  // With 101 records and a size of 100 the last one is dropped and only sets the flag. Exactly 100
  // records fill the page but leave the flag false. With size 0 a single record is enough to set
  // it.
  const Case cases[] = {{101, 100, 100, true}, {100, 100, 100, false}, {3, 100, 3, false},
                        {1, 0, 0, true},       {0, 0, 0, false},       {0, 100, 0, false}};
  for (const Case& c : cases) {
    auto page = parse_page(records(c.listed), 0, c.page_size);
    ASSERT_TRUE(page) << c.listed;
    EXPECT_EQ(page->commits.size(), c.kept) << c.listed << "/" << c.page_size;
    EXPECT_EQ(page->has_more, c.has_more) << c.listed << "/" << c.page_size;
  }
}

TEST(HistoryPage, RefusesMalformedOutput) {
  struct Case {
    std::string output;
    std::string_view error;
  };
  // A count of fields that is not a multiple of six is refused. A 39-digit id is not accepted as
  // hex, and a doubled or trailing space between parents leaves an empty id, which fails too. The
  // id ending in \xff has 40 bytes but is reported as bad UTF-8, so that check wins over the hex
  // one.
  const Case cases[] = {
      // 13 fields once the trailing empty one is dropped.
      {records(2) + "x" + '\0', kRecordFieldsMissing},
      {records(1).substr(0, records(1).size() - 1) + '\0' + "extra", kRecordFieldsMissing},
      {record(kA.substr(1)), kObjectIdNotHex},
      {record(kA, kB + "  " + kC), kObjectIdNotHex},
      {record(kA, kB + " "), kObjectIdNotHex},
      {record(kA.substr(1) + "\xff"), kTextFieldNotUtf8},
      // The extra record beyond the page is read too, and fails the page.
      {record(kA) + record("zz"), kObjectIdNotHex},
  };
  for (const Case& c : cases) {
    auto page = parse_page(c.output, 0, 1);
    ASSERT_FALSE(page) << c.error;
    EXPECT_EQ(describe(page.error()), c.error);
  }
}

// An old commit written in Latin-1 without an encoding header, as Git prints it: the page holds it
// with its texts escaped, next to the commit that is UTF-8.
TEST(HistoryPage, TextsThatAreNotUtf8AreShownEscaped) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "Caf\xc3\xa9 first");
  repo.sh("echo b > b.txt && git add b.txt");
  // The literal is split before the "a" because a hex escape takes every hex digit after it, and
  // \xeda would not fit in one char.
  test::commit_exact_bytes(repo.path(), "Jos\xe9 Garc\xed" "a", "Corrig\xe9 le bogue\n");
  repo.sh("git tag 'v\xe9' && git tag 'v1'");
  platform::CancelToken cancel;
  auto page = load_page(repo.path(), 0, 100, settings(), cancel);
  ASSERT_TRUE(page) << describe(page.error());
  ASSERT_EQ(page->commits.size(), 2u);
  const Commit& latin1 = page->commits[0];
  // The doubled backslash stands for one, so the byte E9 is shown as the four characters \xe9.
  EXPECT_EQ(latin1.author_name, "Jos\\xe9 Garc\\xeda");
  EXPECT_EQ(latin1.subject, "Corrig\\xe9 le bogue");
  EXPECT_EQ(latin1.refs,
            (std::vector<std::string>{"HEAD -> refs/heads/main", "tag: refs/tags/v\\xe9", "tag: refs/tags/v1"}));
  EXPECT_EQ(page->commits[1].subject, "Caf\xc3\xa9 first");
}

TEST(HistoryPage, RefNamesSplitAtCommaSpace) {
  EXPECT_TRUE(ref_names("").empty());
  // A comma may occur in a ref name but a space may not, so only the two together are a certain
  // separator.
  EXPECT_EQ(ref_names("refs/heads/a,b"), (std::vector<std::string>{"refs/heads/a,b"}));
  EXPECT_EQ(ref_names("HEAD, refs/heads/x"), (std::vector<std::string>{"HEAD", "refs/heads/x"}));
}

TEST(HistoryPage, PagesOfALinearHistory) {
  test::GitRepo repo;
  test::make_linear_history(repo, 250);
  platform::CancelToken cancel;
  const std::pair<std::size_t, bool> expected[] = {{100, true}, {100, true}, {50, false}};
  std::size_t offset = 0;
  for (auto [count, more] : expected) {
    auto page = load_page(repo.path(), offset, 100, settings(), cancel);
    ASSERT_TRUE(page) << describe(page.error());
    EXPECT_EQ(page->offset, offset);
    EXPECT_EQ(page->commits.size(), count);
    EXPECT_EQ(page->has_more, more);
    // Commits come newest first: at offset 100 the page starts with "commit 150".
    EXPECT_EQ(page->commits.front().subject, "commit " + std::to_string(250 - offset));
    offset += page->commits.size();
  }
  // An offset equal to the number of commits is an empty page, not an error.
  auto past_end = load_page(repo.path(), 250, 100, settings(), cancel);
  ASSERT_TRUE(past_end);
  EXPECT_TRUE(past_end->commits.empty());
  EXPECT_FALSE(past_end->has_more);

  auto none = load_page(repo.path(), 0, 0, settings(), cancel);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->commits.empty());
  EXPECT_TRUE(none->has_more);
}

TEST(HistoryPage, DecorationsMergesAndEmptyRepository) {
  test::GitRepo repo;
  platform::CancelToken cancel;
  // Git log itself fails on a branch without commits, yet load_page must report this as an empty
  // page.
  auto empty = load_page(repo.path(), 0, 100, settings(), cancel);
  ASSERT_TRUE(empty) << describe(empty.error());
  EXPECT_TRUE(empty->commits.empty());
  EXPECT_FALSE(empty->has_more);

  std::string root = repo.commit_file("a.txt", "a\n", "root");
  repo.git("tag -a v1 -m 'first release'");
  repo.git("checkout -q -b side");
  std::string side = repo.commit_file("b.txt", "b\n", "side");
  repo.git("checkout -q main");
  // This commit makes main and side diverge; without it the merge would be a fast-forward and
  // create no merge commit.
  std::string main = repo.commit_file("c.txt", "c\n", "main");
  repo.git("merge -q --no-edit side");

  auto page = load_page(repo.path(), 0, 100, settings(), cancel);
  ASSERT_TRUE(page) << describe(page.error());
  ASSERT_EQ(page->commits.size(), 4u);
  const Commit& merge = page->commits[0];
  // Parent order matters: the branch merged into comes first.
  EXPECT_EQ(merge.parents, (std::vector<std::string>{main, side}));
  EXPECT_EQ(merge.refs, (std::vector<std::string>{"HEAD -> refs/heads/main"}));
  EXPECT_EQ(merge.author_name, "Ovix Test");
  EXPECT_EQ(page->commits[3].id, root);
  EXPECT_TRUE(page->commits[3].parents.empty());
  EXPECT_EQ(page->commits[3].refs, (std::vector<std::string>{"tag: refs/tags/v1"}));
  // The side commit is searched by id, so the test does not depend on how the two middle commits
  // are ordered.
  for (const Commit& c : page->commits) {
    if (c.id == side) {
      EXPECT_EQ(c.refs, (std::vector<std::string>{"refs/heads/side"}));
    }
  }
}

TEST(HistoryPage, FailedRunIsAGitError) {
  test::TempDir not_a_repo;
  platform::CancelToken cancel;
  auto page = load_page(not_a_repo.path(), 0, 100, settings(), cancel);
  ASSERT_FALSE(page);
  // The failure comes from the Git run, not from output that could not be parsed.
  ASSERT_FALSE(page.error().is_malformed());
  LoadFailure failure = history_failure(page.error());
  EXPECT_EQ(failure.kind, LoadFailureKind::Command);
  EXPECT_TRUE(failure.message.starts_with("Git exited unsuccessfully (Some(128)): fatal: not a git repository"))
      << failure.message;

  // The directory is still no repository, so the Cancelled kind shows that cancellation is told
  // apart from the failed command above.
  cancel.cancel();
  auto cancelled = load_page(not_a_repo.path(), 0, 100, settings(), cancel);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(history_failure(cancelled.error()).kind, LoadFailureKind::Cancelled);
}

}  // namespace
}  // namespace ovix::git::history
