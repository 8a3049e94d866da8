// Stash paths: the batch reader, the path order, and stashes of real repositories.
#include <gtest/gtest.h>

#include "git/stash/stash_paths.hpp"

#include "git/path_order.hpp"
#include "platform/log.hpp"
#include "support/git_repo.hpp"
#include "support/read_error.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::stash {
namespace {

using test::describe;

// The batch reader looks for these ids behind a record separator byte, and whether an id was
// requested decides if such text is a header.
const std::string kA(40, 'a');
const std::string kB(40, 'b');

// A header is the separator byte, the id and two NULs. A path list, when there is one, then starts
// with a line feed, and each path ends in a NUL.
std::string header(const std::string& id) { return "\x1e" + id + '\0' + '\0'; }

// The transparent comparison lets the set be searched with a string view without building a string
// first.
const std::set<std::string, std::less<>> kBoth{kA, kB};

// Compares the stored bytes. Comparing std::filesystem::path values would go component by
// component and treat "a//b" and "a/b" as equal.
std::vector<std::string> names(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.native());
  return out;
}

TEST(StashPathBatch, ReadsEachRevision) {
  // b's tracked diff is empty: a header with nothing after its record separator.
  const std::string output = header(kA) + "\nz.txt" + '\0' + "dir/a.txt" + '\0' + header(kB) + "\n" + '\0';
  auto by_id = parse_path_batch(output, kBoth);
  ASSERT_TRUE(by_id) << describe(by_id.error());
  // The batch reader keeps the order in which paths were printed; it does not sort them.
  EXPECT_EQ(names(by_id->at(kA)), (std::vector<std::string>{"z.txt", "dir/a.txt"}));
  EXPECT_TRUE(by_id->at(kB).empty());

  // Git prints no paths at all for an empty diff: the next header follows at once.
  auto bare = parse_path_batch(header(kA) + header(kB) + "\nb" + '\0', kBoth);
  ASSERT_TRUE(bare) << describe(bare.error());
  EXPECT_TRUE(bare->at(kA).empty());
  EXPECT_EQ(names(bare->at(kB)), (std::vector<std::string>{"b"}));
}

TEST(StashPathBatch, UnrequestedHeaderInsideAListIsAPath) {
  // Only a is requested, so the separator byte followed by b's id is read as a file name that
  // happens to look like a header.
  auto by_id = parse_path_batch(header(kA) + "\nx" + '\0' + "\x1e" + kB + '\0', {kA});
  ASSERT_TRUE(by_id) << describe(by_id.error());
  EXPECT_EQ(names(by_id->at(kA)), (std::vector<std::string>{"x", "\x1e" + kB}));
  // A name that is not UTF-8 is a path like any other, with its bytes.
  auto latin1 = parse_path_batch(header(kA) + "\ncaf\xe9" + '\0' + "ok" + '\0', {kA});
  ASSERT_TRUE(latin1) << describe(latin1.error());
  EXPECT_EQ(names(latin1->at(kA)), (std::vector<std::string>{"caf\xe9", "ok"}));
}

TEST(StashPathBatch, RefusesMalformedOutput) {
  struct Case {
    std::string output;
    std::set<std::string, std::less<>> requested;
    std::string_view error;
  };
  // The second and fourth cases both hold b's header while only a is requested. At the start it is
  // data before any id; straight after a's header it stands where the line feed must be. The last
  // two show that each requested id needs a header, even when the output is empty.
  const Case cases[] = {
      {std::string("\npath") + '\0' + header(kA), {kA}, kBatchDataBeforeId},
      {header(kB) + "\nx" + '\0', {kA}, kBatchDataBeforeId},
      {header(kA) + "no-line-feed" + '\0', {kA}, kBatchMissingSeparator},
      {header(kA) + "\x1e" + kB + '\0' + "\nx" + '\0', {kA}, kBatchMissingSeparator},
      {header(kA) + "\nok" + '\0', kBoth, kBatchOmittedId},
      {"", {kA}, kBatchOmittedId},
  };
  for (const Case& c : cases) {
    auto by_id = parse_path_batch(c.output, c.requested);
    ASSERT_FALSE(by_id) << c.error;
    EXPECT_EQ(describe(by_id.error()), c.error);
  }
}

TEST(StashPathBatch, PathOrderIsByComponent) {
  // As plain bytes '-' and '.' come before '/', which would put "a-b/c" and "a.b" ahead of "a/b".
  // By component, "a" is compared with "a-b" first and is the shorter, so everything below "a"
  // stays together. Bytes count as unsigned, which puts "\xc3\xa9" after "z".
  std::vector<std::filesystem::path> paths{"a.b", "a/b", "a", "B", "a/b/c", "a-b/c", "\xc3\xa9", "z"};
  std::sort(paths.begin(), paths.end(), PathLess{});
  EXPECT_EQ(names(paths), (std::vector<std::string>{"B", "a", "a/b", "a/b/c", "a-b/c", "a.b", "z", "\xc3\xa9"}));
  // std::sort needs a strict order: a path must not come before itself.
  EXPECT_FALSE(PathLess{}("a", "a"));
}

// Tests that count commands pass the program of a RecordingGit; the others run plain git.
GitSettings settings(std::string program = "git") {
  return GitSettings{std::move(program), std::chrono::seconds(10), 2 * 1024 * 1024, 64 * 1024};
}

TEST(Stashes, NoStashesRunsNoBatch) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  test::RecordingGit git;
  platform::CancelToken cancel;
  auto stashes = load_stashes(repo.path(), settings(git.program()), cancel);
  ASSERT_TRUE(stashes) << describe(stashes.error());
  EXPECT_TRUE(stashes->empty());
  auto calls = git.calls();
  // Without stashes there are no revisions to ask about, so the list command is the only one run.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][3], "stash");
}

TEST(Stashes, PathsOfTrackedAndUntrackedChanges) {
  test::GitRepo repo;
  repo.dir().write("dir/t.txt", "t\n");
  std::string base = repo.commit_file("b.txt", "b\n", "base");
  repo.dir().write("b.txt", "changed\n");
  repo.dir().write("dir/t.txt", "changed\n");
  repo.dir().write("a-new/u.txt", "u\n");
  repo.dir().write("dir/u.txt", "u\n");
  repo.dir().write("zz.txt", "u\n");
  repo.git("add zz.txt");  // tracked now, and also nothing else: it must appear once
  // With -u the push also takes the untracked files and removes them from the work tree, so the
  // next stash holds nothing but the file written after it.
  repo.git("stash push -q -u -m with-untracked");
  repo.dir().write("only-untracked.txt", "u\n");
  // No tracked file has changed here, so this stash's paths can come only from its commit of
  // untracked files.
  repo.git("stash push -q -u -m untracked-only");
  test::RecordingGit git;
  platform::CancelToken cancel;

  auto stashes = load_stashes(repo.path(), settings(git.program()), cancel);
  ASSERT_TRUE(stashes) << describe(stashes.error());
  ASSERT_EQ(stashes->size(), 2u);
  EXPECT_EQ((*stashes)[0].selector, "stash@{0}");
  EXPECT_EQ((*stashes)[0].subject, "On main: untracked-only");
  EXPECT_EQ(names((*stashes)[0].paths), (std::vector<std::string>{"only-untracked.txt"}));
  // Tracked and untracked paths are merged into one sorted list: a-new/u.txt was untracked, yet it
  // comes before the tracked b.txt.
  EXPECT_EQ(names((*stashes)[1].paths),
            (std::vector<std::string>{"a-new/u.txt", "b.txt", "dir/t.txt", "dir/u.txt", "zz.txt"}));
  EXPECT_EQ((*stashes)[1].first_parent, base);

  // One list call and one batch for both stashes, their untracked-file commits included.
  auto calls = git.calls();
  ASSERT_EQ(calls.size(), 2u);
  // The recorded arguments have the subcommand at index 3. The revisions go in through standard
  // input, so more stashes do not lengthen the command line.
  EXPECT_EQ(calls[1][3], "log");
  EXPECT_EQ(calls[1][4], "--stdin");
}

TEST(Stashes, KeysSurviveANewPush) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.dir().write("a.txt", "one\n");
  repo.git("stash push -q -m first");
  repo.dir().write("a.txt", "middle\n");
  repo.git("stash push -q -m middle");
  // The first stash recorded again with its own subject: equal content, told apart by the ordinal.
  repo.sh("git stash store -q -m 'On main: first' $(git rev-parse stash@{1})");
  platform::CancelToken cancel;
  auto before = load_stashes(repo.path(), settings(), cancel);
  ASSERT_TRUE(before) << describe(before.error());
  ASSERT_EQ(before->size(), 3u);
  // The newest entry is the repeat and counts the original, now the oldest, below it. The one in
  // the middle has another subject and starts at 0.
  EXPECT_EQ((*before)[0].key.ordinal, 1u);
  EXPECT_EQ((*before)[1].key.ordinal, 0u);
  EXPECT_EQ((*before)[2].key.ordinal, 0u);

  repo.dir().write("a.txt", "two\n");
  repo.git("stash push -q -m second");
  auto after = load_stashes(repo.path(), settings(), cancel);
  ASSERT_TRUE(after) << describe(after.error());
  ASSERT_EQ(after->size(), 4u);
  EXPECT_EQ((*after)[0].subject, "On main: second");
  // The new push moves each old entry down by one, so the selector must differ while key and paths
  // stay equal.
  for (std::size_t i = 0; i < before->size(); ++i) {
    EXPECT_EQ((*after)[i + 1].key, (*before)[i].key) << i;
    EXPECT_EQ((*after)[i + 1].paths, (*before)[i].paths) << i;
    EXPECT_NE((*after)[i + 1].selector, (*before)[i].selector) << i;
  }
}

TEST(Stashes, LoadIsLoggedOnlyToAnInstalledSink) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.dir().write("a.txt", "one\n");
  repo.git("stash push -q -m first");
  repo.dir().write("a.txt", "two\n");
  repo.git("stash push -q -m second");
  platform::CancelToken cancel;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto silent = load_stashes(repo.path(), settings(), cancel);
  // Both captures are ended before the assertion below, which could leave the test early with
  // output still redirected.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(silent) << describe(silent.error());

  // Installed after the first load, so the single line expected below belongs to the second.
  platform::log::Recording recording;
  auto logged = load_stashes(repo.path(), settings(), cancel);
  ASSERT_TRUE(logged) << describe(logged.error());
  const auto lines = recording.lines();
  ASSERT_EQ(lines.size(), 1u);
  // Neither stash was made with -u, so there is one revision per entry. The closing space keeps
  // "revisions=2" from matching 20, and the text after it is left unchecked.
  const std::string head = "DEBUG ovix::git::stash: stashes loaded repository=" + repo.path().native() + " entries=2 revisions=2 ";
  EXPECT_EQ(lines[0].substr(0, head.size()), head) << lines[0];
}

}  // namespace
}  // namespace ovix::git::stash
