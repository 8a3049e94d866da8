// Identities taken with real Git in throw-away repositories: what each part holds, that they stay
// equal while nothing relevant changes and differ when HEAD, the index or a worktree entry moves,
// and that failures of paths and of Git runs come through with their texts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "git/identity/index_identity.hpp"
#include "git/identity/worktree_read.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::identity {
namespace {

using namespace std::chrono_literals;

GitSettings settings() { return GitSettings{"git", 30s, 64 * 1024 * 1024, 64 * 1024}; }

std::expected<IndexIdentity, WorktreePathError> identity_of(const test::GitRepo& repo,
                                                           const std::vector<std::filesystem::path>& paths,
                                                           const GitSettings& with = settings(),
                                                           const platform::CancelToken& cancel = {}) {
  return read_index_identity(repo.path(), paths, with, cancel);
}

std::vector<std::string> entry_paths(const IndexIdentity& identity) {
  std::vector<std::string> paths;
  for (const auto& e : identity.worktree) paths.push_back(e.path.native());
  return paths;
}

TEST(IndexIdentity, PartsInPathOrderOnceEach) {
  test::GitRepo repo;
  repo.dir().write("a/b", "ab");
  repo.dir().write("a-b", "a-b");
  repo.dir().write("a.b", "a.b");
  repo.dir().write("b", "b");
  std::string head = repo.commit_file("dir/x", "x", "first");
  repo.dir().write("untracked", "u");
  repo.dir().write("b", "b2");
  repo.git("add b");
  repo.sh("ln -s a.b link");

  auto got = identity_of(repo, {"b", "untracked", "a.b", "a/b", "link", "gone/x", "a-b", "dir", "b", "a//b"});
  ASSERT_TRUE(got.has_value()) << got.error().display();
  EXPECT_EQ(got->head, "\1" + head + "\n");
  EXPECT_EQ(entry_paths(*got),
            (std::vector<std::string>{"a/b", "a-b", "a.b", "b", "dir", "gone/x", "link", "untracked"}));
  EXPECT_EQ(got->index, repo.git("ls-files --stage -z -- a/b a-b a.b b dir gone/x link untracked"));
  EXPECT_NE(got->index.find(std::string("b") + '\0'), std::string::npos);

  const WorktreeEntry expected[] = {
      {"a/b", WorktreeEntryKind::File, "ab"},        {"a-b", WorktreeEntryKind::File, "a-b"},
      {"a.b", WorktreeEntryKind::File, "a.b"},       {"b", WorktreeEntryKind::File, "b2"},
      {"dir", WorktreeEntryKind::Directory, ""},     {"gone/x", WorktreeEntryKind::Missing, ""},
      {"link", WorktreeEntryKind::Symlink, "a.b"},   {"untracked", WorktreeEntryKind::File, "u"},
  };
  ASSERT_EQ(got->worktree.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(got->worktree[i], expected[i]) << i;
}

// Enough paths to be read in several runs: the entries still come in path order, each with its
// own bytes, and of two failing paths the first in path order is reported.
TEST(IndexIdentity, ManyPathsKeepTheirOrderAndTheFirstFailure) {
  test::GitRepo repo;
  repo.commit_file("f", "f", "first");
  repo.sh(
      "mkdir many && for i in $(seq 100 499); do echo $i > many/f$i; done && rm many/f450 && mkfifo many/f450 && "
      "rm many/f300 && ln -s /etc many/f300");
  std::vector<std::filesystem::path> paths;
  for (int i = 499; i >= 100; --i) {
    if (i != 450) paths.emplace_back(fmt::format("many/f{}", i));
  }
  auto got = identity_of(repo, paths);
  ASSERT_TRUE(got.has_value()) << got.error().display();
  ASSERT_EQ(got->worktree.size(), 399u);
  for (std::size_t i = 0; i < got->worktree.size(); ++i) {
    const int number = 100 + static_cast<int>(i) + (i >= 350 ? 1 : 0);
    const WorktreeEntry& entry = got->worktree[i];
    EXPECT_EQ(entry.path, fmt::format("many/f{}", number));
    if (number == 300) {
      EXPECT_EQ(entry, (WorktreeEntry{"many/f300", WorktreeEntryKind::Symlink, "/etc"}));
    } else {
      EXPECT_EQ(entry, (WorktreeEntry{entry.path, WorktreeEntryKind::File, fmt::format("{}\n", number)}));
    }
  }

  paths.emplace_back("many/f450");
  paths.emplace_back("many/f300/passwd");
  auto failed = identity_of(repo, paths);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "worktree path 'many/f300/passwd' crosses a symlink or non-directory ancestor");
}

TEST(IndexIdentity, PathsAreLiteralToGit) {
  test::GitRepo repo;
  repo.dir().write("*", "star");
  repo.dir().write("-rf", "dash");
  repo.dir().write(":(glob)x", "magic");
  repo.commit_file("plain", "p", "first");

  auto got = identity_of(repo, {"*", "-rf", ":(glob)x"});
  ASSERT_TRUE(got.has_value()) << got.error().display();
  // Read as patterns, "*" would match every file; here it is that one file.
  EXPECT_EQ(got->index, repo.git("--literal-pathspecs ls-files --stage -z -- '*' -rf ':(glob)x'"));
  EXPECT_EQ(got->index.find("plain"), std::string::npos);
  EXPECT_NE(got->index.find("-rf"), std::string::npos);
  EXPECT_EQ(entry_paths(*got), (std::vector<std::string>{"*", "-rf", ":(glob)x"}));
  EXPECT_EQ(got->worktree[0].content, "star");
}

TEST(IndexIdentity, UnbornHeadAndEmptyPathList) {
  test::GitRepo repo;
  repo.dir().write("staged", "s");
  repo.dir().write("sub/also", "t");
  repo.git("add staged sub/also");

  auto got = identity_of(repo, {});
  ASSERT_TRUE(got.has_value()) << got.error().display();
  EXPECT_EQ(got->head, std::string(1, '\0'));
  // No paths: the whole index, and nothing from the worktree.
  EXPECT_EQ(got->index, repo.git("ls-files --stage -z"));
  EXPECT_NE(got->index.find("sub/also"), std::string::npos);
  EXPECT_TRUE(got->worktree.empty());
}

TEST(IndexIdentity, StableUntilSomethingOfThePathsMoves) {
  enum class Moves { Nothing, Head, Index, Worktree };
  struct Case {
    const char* name;
    const char* script;
    Moves moves;
  };
  const Case cases[] = {
      {"again", "true", Moves::Nothing},
      {"touch", "touch -m -d '2001-02-03 04:05:06' tracked new && touch -a tracked", Moves::Nothing},
      {"same bytes rewritten", "printf 'one\\n' > tracked", Moves::Nothing},
      {"other path edited and staged", "printf x > other && git add other", Moves::Nothing},
      {"one byte edited", "printf 'onf\\n' > tracked", Moves::Worktree},
      {"new path staged", "git add new", Moves::Index},
      {"new commit", "git commit -q --allow-empty -m second", Moves::Head},
      {"file replaced by link", "rm tracked && ln -s other tracked", Moves::Worktree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::GitRepo repo;
    repo.dir().write("other", "o");
    repo.commit_file("tracked", "one\n", "first");
    repo.dir().write("new", "n");
    const std::vector<std::filesystem::path> paths{"tracked", "new"};

    auto before = identity_of(repo, paths);
    ASSERT_TRUE(before.has_value()) << before.error().display();
    repo.sh(c.script);
    auto after = identity_of(repo, paths);
    ASSERT_TRUE(after.has_value()) << after.error().display();

    EXPECT_EQ(*before == *after, c.moves == Moves::Nothing);
    EXPECT_EQ(before->head == after->head, c.moves != Moves::Head);
    EXPECT_EQ(before->index == after->index, c.moves != Moves::Index);
    EXPECT_EQ(before->worktree == after->worktree, c.moves != Moves::Worktree);
  }
}

// What a discard is confirmed on: the same parts, but a path is never refused for its size or type,
// and the bytes kept over all paths are bounded.
TEST(PathIdentity, KeepsBytesWithinTheBudgetAndStatusRecordsBeyond) {
  test::GitRepo repo;
  repo.commit_file("a-small", "s\n", "first");
  const std::string mebibyte(kHunkIdentityLimit, 'm');
  repo.dir().write("big", mebibyte + "!");
  repo.sh("mkfifo fifo");
  // Enough files of exactly the per-file limit to spend the whole budget, and one more.
  const std::size_t full = kPathIdentityBudget / kHunkIdentityLimit;
  std::vector<std::filesystem::path> paths{"a-small", "big", "fifo", "gone"};
  for (std::size_t i = 0; i <= full; ++i) {
    paths.emplace_back(fmt::format("m/{:03}", i));
    repo.dir().write(paths.back().native(), mebibyte);
  }

  auto got = read_path_identity(repo.path(), paths, settings(), {});
  ASSERT_TRUE(got.has_value()) << got.error().display();
  auto plain = identity_of(repo, {"a-small"});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(got->head, plain->head);
  ASSERT_EQ(got->worktree.size(), paths.size());
  auto entry = [&](std::string_view path) {
    for (const auto& e : got->worktree) {
      if (e.path == path) return e;
    }
    ADD_FAILURE() << path;
    return WorktreeEntry{};
  };
  EXPECT_EQ(entry("a-small").kind, WorktreeEntryKind::File);
  EXPECT_EQ(entry("a-small").content, "s\n");
  EXPECT_EQ(entry("big").kind, WorktreeEntryKind::Metadata);
  EXPECT_EQ(entry("fifo").kind, WorktreeEntryKind::Metadata);
  EXPECT_EQ(entry("gone").kind, WorktreeEntryKind::Missing);
  // The bytes of "a-small" come first in path order, so the last full file but one no longer fits.
  for (std::size_t i = 0; i <= full; ++i) {
    const auto e = entry(fmt::format("m/{:03}", i));
    EXPECT_EQ(e.kind, i + 1 < full ? WorktreeEntryKind::File : WorktreeEntryKind::Metadata) << i;
  }

  // Read again unchanged it is equal; the one refusal read_index_identity gives is not one here.
  auto again = read_path_identity(repo.path(), paths, settings(), {});
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(*again == *got);
  // The hunk identity keeps the same file by its length and digest instead.
  auto hunk = identity_of(repo, {"big"});
  ASSERT_TRUE(hunk.has_value());
  EXPECT_EQ(hunk->worktree.at(0).kind, WorktreeEntryKind::OverLimit);
}

TEST(IndexIdentity, PathFailuresComeBeforeOrInsteadOfAnIdentity) {
  test::GitRepo repo;
  repo.commit_file("f", "f", "first");
  repo.sh("ln -s /etc d && mkfifo p");

  struct Case {
    std::vector<std::filesystem::path> paths;
    std::string text;
  };
  const Case cases[] = {
      {{"f", "d/passwd"}, "worktree path 'd/passwd' crosses a symlink or non-directory ancestor"},
      {{"f/below"}, "worktree path 'f/below' crosses a symlink or non-directory ancestor"},
      {{"p", "f"}, "worktree path 'p' is not a regular file or symlink"},
      {{"f", "../x", "./a", ""}, "mutation path is not a safe repository-relative path: ''"},
      {{"z", "../x", "./a"}, "mutation path is not a safe repository-relative path: './a'"},
      {{"z", "/abs"}, "mutation path is not a safe repository-relative path: '/abs'"},
  };
  for (const auto& c : cases) {
    auto got = identity_of(repo, c.paths);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error().display(), c.text);
  }

  // Paths are checked before any Git runs: a program that cannot start is never reached.
  GitSettings absent = settings();
  absent.program = (repo.dir() / "no-such-git").string();
  auto unsafe = identity_of(repo, {"../x"}, absent);
  ASSERT_FALSE(unsafe.has_value());
  EXPECT_EQ(unsafe.error().kind(), WorktreePathError::Kind::UnsafePath);
  auto spawn = identity_of(repo, {"f"}, absent);
  ASSERT_FALSE(spawn.has_value());
  EXPECT_EQ(spawn.error().kind(), WorktreePathError::Kind::Git);
}

// A file over the limit is kept by its length and digest, never cut short: a file of exactly the
// limit is still held whole, and any change of the big file's bytes changes its entry.
TEST(IndexIdentity, AFileOverTheLimitIsKeptByItsDigest) {
  test::GitRepo repo;
  repo.commit_file("f", "f", "first");
  std::string big(1048577, 'b');
  repo.dir().write("big", big);
  repo.dir().write("edge", std::string(1048576, 'e'));

  auto got = identity_of(repo, {"big", "edge"});
  ASSERT_TRUE(got.has_value()) << got.error().display();
  ASSERT_EQ(got->worktree.size(), 2u);
  EXPECT_EQ(got->worktree[0].kind, WorktreeEntryKind::OverLimit);
  ASSERT_EQ(got->worktree[0].content.size(), 16u);
  EXPECT_EQ(got->worktree[0].content.substr(0, 8), std::string("\x01\x00\x10\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(got->worktree[1].kind, WorktreeEntryKind::File);
  EXPECT_EQ(got->worktree[1].content.size(), 1048576u);

  const struct {
    const char* what;
    std::string bytes;
    bool same;
  } cases[] = {
      {"the same bytes written again", big, true},
      {"one byte changed past the limit", std::string(1048576, 'b') + "c", false},
      {"one byte changed at the start", "c" + std::string(1048576, 'b'), false},
      {"one byte longer", big + "b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    repo.dir().write("big", c.bytes);
    auto again = identity_of(repo, {"big", "edge"});
    ASSERT_TRUE(again.has_value()) << again.error().display();
    EXPECT_EQ(*again == *got, c.same);
  }
}

// A Git stand-in that answers `rev-parse` with the real Git and hangs on anything else, after
// leaving a mark that it has started.
std::string hanging_git(const test::TempDir& dir) {
  std::string script = "#!/bin/sh\n"
                       "case \"$4\" in rev-parse) exec git \"$@\";; esac\n"
                       ": > " + test::shell_quote((dir / "started").string()) + "\n"
                       "exec sleep 60\n";
  dir.write("git", script);
  std::filesystem::permissions(dir / "git", std::filesystem::perms::owner_all);
  return (dir / "git").string();
}

TEST(IndexIdentity, CancelledOrTimedOutGitRuns) {
  test::GitRepo repo;
  repo.commit_file("f", "f", "first");

  platform::CancelToken early;
  early.cancel();
  auto before_start = identity_of(repo, {"f"}, settings(), early);
  ASSERT_FALSE(before_start.has_value());
  EXPECT_EQ(before_start.error().kind(), WorktreePathError::Kind::Git);
  EXPECT_EQ(before_start.error().display(), "Git command was cancelled");

  test::TempDir fake;
  GitSettings hanging = settings();
  hanging.program = hanging_git(fake);
  platform::CancelToken cancel;
  std::jthread canceller([&fake, cancel](std::stop_token stop) {
    while (!stop.stop_requested() && !std::filesystem::exists(fake / "started")) std::this_thread::sleep_for(5ms);
    cancel.cancel();
  });
  auto during = identity_of(repo, {"f"}, hanging, cancel);
  ASSERT_FALSE(during.has_value());
  EXPECT_TRUE(std::filesystem::exists(fake / "started"));
  EXPECT_EQ(during.error().display(), "Git command was cancelled");

  hanging.timeout = 300ms;
  auto timed_out = identity_of(repo, {"f"}, hanging);
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error().display(), "Git command timed out after 300ms");
}

}  // namespace
}  // namespace ovix::git::identity
