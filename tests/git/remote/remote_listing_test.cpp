/*
 * Runs the remote listing against real repositories built in temporary directories and compares
 * the complete result, or the exact error text. Shell commands first write remotes, branch
 * configuration and tracking refs; the listing then reads that same repository through the Git
 * program named in the settings. To provoke output on demand, a script takes that program's place,
 * answers one subcommand and passes the others on, while a recording program pins which commands
 * run and in what order. The HEAD state is an argument and not read by the listing, so a test has
 * to build it after its last commit.
 */
#include "git/remote/remote_listing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "listing_checks.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::remote {
namespace {

using repository::HeadState;

using listing_test::listing_settings;
using listing_test::trimmed;

// Names the branch `main` whatever is checked out, so it fits only a repository that is on `main`
// and already has a commit for rev-parse to resolve.
HeadState head_of(const test::GitRepo& repo) {
  return HeadState{HeadState::Branch{"main", trimmed(repo.git("rev-parse HEAD"))}};
}

// A Git that answers the subcommand `subcommand` with the shell `body` and passes every other
// call to the real one.
std::string git_answering(const test::TempDir& dir, const std::string& subcommand, const std::string& body) {
  // Calls start with `--no-optional-locks -C <path>`, which makes the subcommand the fourth
  // argument. If these leading arguments change, `$4` no longer matches and real Git silently
  // answers instead. A body has to end with `exit`: without it the script goes on to `exec git`
  // and real output follows the made-up one.
  return test::write_script(dir, "git", "if [ \"$4\" = " + subcommand + " ]; then\n" + body + "\nfi\nexec git \"$@\"\n")
      .string();
}

// Folds success and failure into one string so that a table can hold both: "ok" for a list,
// otherwise the displayed error. The list itself is dropped, so callers check only acceptance and
// wording.
std::string listing_outcome(const test::GitRepo& repo, const HeadState& head, const GitSettings& s) {
  platform::CancelToken cancel;
  auto list = list_remotes(repo.path(), head, s, cancel);
  return list ? "ok" : list.error().display();
}

TEST(ListRemotes, RedactedUrlsSortedRemotesAndBranches) {
  test::GitRepo remote("--bare");
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  // Pushes to a path before any remote is configured. The slash in `feature/x` checks that a
  // branch name is everything after the remote's name, not just the last path component.
  repo.sh("git push -q " + remote.path().string() + " main main:feature/x");
  // Three remotes cover three URL cases: `origin` carries credentials and a query, `fork` has a
  // push URL of its own, and `bare` is a plain path. Only `bare` is fetched, so only it gets
  // tracking refs, and `set-head` adds the symbolic ref among them. The upstream is written as two
  // plain configuration keys.
  repo.sh(
      "git remote add origin 'https://u:p@h/o.git?tok=1' && git remote add fork 'https://u:p@h/f.git' && "
      "git config remote.fork.pushurl 'https://u:p@h/p.git' && git remote add bare " +
      remote.path().string() +
      " && git fetch -q bare && git remote set-head bare main && git config branch.main.remote bare && "
      "git config branch.main.merge refs/heads/main");
  const std::string id = trimmed(repo.git("rev-parse HEAD"));
  platform::CancelToken cancel;
  auto list = list_remotes(repo.path(), head_of(repo), listing_settings(), cancel);
  ASSERT_TRUE(list) << list.error().display();

  // The remotes come back by name although `bare` was added last. User info and query are cut from
  // each URL. Without a `pushurl` the push list repeats the fetch URL, as for `origin`; `fork`
  // shows its own. The last field is the commit of the current branch on that remote, empty for
  // the two that were never fetched.
  RemoteList expected;
  expected.remotes = {
      {"bare", "bare", {remote.path().string()}, {remote.path().string()}, id},
      {"fork", "fork", {"https://h/f.git"}, {"https://h/p.git"}, std::nullopt},
      {"origin", "origin", {"https://h/o.git"}, {"https://h/o.git"}, std::nullopt},
  };
  // bare/HEAD is a symbolic ref and gives no branch.
  expected.branches = {{"bare", "refs/heads/feature/x", "feature/x", id}, {"bare", "refs/heads/main", "main", id}};
  expected.current_branch = "main";
  // The two counts are commits ahead and behind. HEAD and the tracking ref are the same commit
  // here, so both are present and zero, which differs from absent.
  expected.upstream = ConfiguredUpstream{"bare", "refs/heads/main", "refs/remotes/bare/main", id, 0u, 0u};
  EXPECT_EQ(*list, expected);
}

// Git allows remote and branch names that are not UTF-8 (and a remote named with the characters
// of an escape): every name keeps its bytes, the upstream of such a branch is found and counted.
TEST(ListRemotes, NamesThatAreNotUtf8) {
  test::GitRepo remote("--bare");
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  const std::string url = remote.path().string();
  // A single backslash in the C++ text gives the raw byte E9, while the doubled one gives the four
  // characters of the escape. These are two distinct remotes, and a listing that escaped names for
  // output would merge them. The second is set up through its URL key alone, and `--track` writes
  // the upstream of the new branch.
  repo.sh("git push -q " + url + " main:'m\xe9' && git remote add 'r\xe9' " + url +
          " && git config 'remote.r\\xe9.url' " + url +
          " && git fetch -q 'r\xe9' && git checkout -q -b 'br-caf\xe9' --track 'r\xe9/m\xe9'");
  // Has to be read before the second commit. The tracking ref stays at this commit while HEAD
  // moves on, which gives the expected counts of 1 ahead and 0 behind.
  const std::string base = trimmed(repo.git("rev-parse HEAD"));
  const std::string id = repo.commit_file("b.txt", "b\n", "two");
  platform::CancelToken cancel;
  auto list = list_remotes(repo.path(), HeadState{HeadState::Branch{"br-caf\xe9", id}}, listing_settings(), cancel);
  ASSERT_TRUE(list) << list.error().display();

  // The backslash (5C) sorts before the byte E9, because std::string compares characters as
  // unsigned. Neither remote has a commit for the current branch: the lookup goes by the local
  // name, and the fetched remote has only the differently named upstream branch.
  RemoteList expected;
  expected.remotes = {
      {"r\\xe9", "r\\xe9", {url}, {url}, std::nullopt},
      {"r\xe9", "r\xe9", {url}, {url}, std::nullopt},
  };
  expected.branches = {{"r\xe9", "refs/heads/m\xe9", "m\xe9", base}};
  expected.current_branch = "br-caf\xe9";
  expected.upstream = ConfiguredUpstream{"r\xe9", "refs/heads/m\xe9", "refs/remotes/r\xe9/m\xe9", base, 1u, 0u};
  EXPECT_EQ(*list, expected);
}

TEST(ListRemotes, RunsFourCommandsDetachedSixWithoutUpstreamAtMostNine) {
  test::GitRepo remote("--bare");
  test::GitRepo repo;
  const std::string id = repo.commit_file("a.txt", "a\n", "one");
  repo.sh("git remote add origin " + remote.path().string() + " && git push -q -u origin main");
  const std::string prefix = "--no-optional-locks -C " + repo.path().string() + " ";
  // These four reads do not depend on HEAD and open each case, in this order. NUL separators keep
  // values apart even if they contain newlines.
  const std::vector<std::string> listing = {
      prefix + "remote",
      prefix + "config --null --get-regexp ^remote\\..*\\.(url|pushurl)$",
      prefix + "config --null --get-regexp ^remote\\..*\\.fetch$",
      prefix + "for-each-ref --format=%(refname)%00%(objectname)%00%(symref) refs/remotes",
  };
  // Copies the list before appending, so the shared four commands stay unchanged for the next
  // case.
  auto with = [&](std::vector<std::string> more) {
    auto all = listing;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // `--get-all` returns repeated values instead of only the last, which lets the listing notice a
  // key that is set twice.
  const std::vector<std::string> config = {prefix + "config --null --get-all branch.main.remote",
                                           prefix + "config --null --get-all branch.main.merge"};
  // The cases share one repository and run in order; the last one removes the upstream and has to
  // stay last. Detached needs 4 commands. Unborn stops at 4 + 2 = 6 although the upstream is still
  // configured, since there is no commit to compare. A resolved upstream adds three more for 9.
  // The unborn state is merely passed in: the repository does have a commit, which shows that the
  // listing goes by its argument.
  struct Case {
    std::string what;
    std::string script;
    HeadState head;
    std::vector<std::string> calls;
  } cases[] = {
      {"detached", "", HeadState{HeadState::Detached{id}}, listing},
      {"unborn", "", HeadState{HeadState::Unborn{"main"}}, with(config)},
      {"resolved upstream", "", HeadState{HeadState::Branch{"main", id}},
       with({config[0], config[1], prefix + "rev-parse --symbolic-full-name @{upstream}",
             prefix + "rev-parse --verify refs/remotes/origin/main",
             prefix + "rev-list --left-right --count HEAD...@{upstream}"})},
      {"no upstream", "git branch --unset-upstream", HeadState{HeadState::Branch{"main", id}}, with(config)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.script.empty()) repo.sh(c.script);
    test::RecordingGit git;
    platform::CancelToken cancel;
    auto list = list_remotes(repo.path(), c.head, listing_settings(git.program()), cancel);
    ASSERT_TRUE(list) << list.error().display();
    std::vector<std::string> calls;
    for (const auto& call : git.calls()) {
      std::string line;
      for (const auto& arg : call) line += (line.empty() ? "" : " ") + arg;
      calls.push_back(line);
    }
    EXPECT_EQ(calls, c.calls);
    // `origin/main` exists on disk in this case too, but without a branch name there is nothing to
    // look up, so all three values stay empty.
    if (std::holds_alternative<HeadState::Detached>(c.head.value)) {
      EXPECT_FALSE(list->current_branch);
      EXPECT_FALSE(list->upstream);
      EXPECT_FALSE(list->remotes.at(0).current_branch_oid);
    }
  }
}

// Limits are probed one past the edge: 17 URLs for 16, 65 refspecs or remotes for 64, 4097
// branches for 4096. The last row has 4096 branches plus a symbolic HEAD, thus 4097 refs, and
// still passes because the symbolic one is not counted. Two equal `branch.main.remote` values are
// refused as well: the number of values matters, not whether they differ.
TEST(ListRemotes, RefusesWhatGitConfigurationCanHold) {
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {"printf '[remote \"\"]\\n\\turl = x\\n' >> .git/config",
       "Git returned malformed remote configuration: remote URL key had an empty name"},
      {"for i in $(seq 17); do printf '[remote \"o\"]\\n\\turl = u%s\\n' $i; done >> .git/config",
       "remote 'o' has more than 16 configured fetch URLs"},
      // A name `remote` does not print counts as well.
      {"for i in $(seq 17); do printf '[remote \"ghost\"]\\n\\tpushurl = u%s\\n' $i; done >> .git/config",
       "remote 'ghost' has more than 16 configured push URLs"},
      {"for i in $(seq 65); do printf '[remote \"o\"]\\n\\tfetch = +refs/heads/*:refs/remotes/o/%s/*\\n' $i; done "
       ">> .git/config",
       "remote 'o' has more than 64 configured fetch refspecs"},
      {"for i in $(seq 65); do printf '[remote \"r%s\"]\\n\\turl = x\\n' $i; done >> .git/config",
       "repository has more than 64 remotes"},
      {"git config --add branch.main.remote o && git config --add branch.main.remote o && "
       "git config branch.main.merge refs/heads/main",
       "Git returned malformed remote configuration: configured upstream must contain exactly one remote and "
       "merge ref"},
      {"git config branch.main.remote o && git config branch.main.merge main",
       "Git returned malformed remote configuration: configured upstream remote or merge ref was invalid"},
      {"for i in $(seq 4097); do echo \"create refs/remotes/o/b$i HEAD\"; done | git update-ref --stdin",
       "repository has more than 4096 local remote-tracking branches"},
      {"for i in $(seq 4096); do echo \"create refs/remotes/o/b$i HEAD\"; done | git update-ref --stdin && "
       "git symbolic-ref refs/remotes/o/HEAD refs/remotes/o/b1",
       "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // A new repository for each row keeps the entries of one script from counting towards the
    // limit of another.
    test::GitRepo repo;
    repo.commit_file("a.txt", "a\n", "one");
    repo.sh(c.script);
    EXPECT_EQ(listing_outcome(repo, head_of(repo), listing_settings()), c.error);
  }
}

// `%039d` prints 39 zeros, one digit short of the shortest object ID, so valid digits fail on
// length alone. Exit code 2 is used because `git config` exits with 1 for a key that is not set,
// which a repository without an upstream produces normally. The script prints nothing to stderr
// there, so the expected text ends after the colon and space.
TEST(ListRemotes, RefusesWhatOnlyABrokenGitPrints) {
  struct Case {
    std::string subcommand;
    std::string body;
    std::string error;
  } cases[] = {
      {"remote", "printf 'o\\no\\n'; exit 0",
       "Git returned malformed remote configuration: remote name was duplicated"},
      {"for-each-ref", "printf 'refs/remotes/o/m\\0%039d\\0\\n' 0; exit 0",
       "Git returned malformed remote configuration: remote-tracking OID was not hexadecimal"},
      {"config", "exit 2", "Git exited unsuccessfully (Some(2)): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    test::GitRepo repo;
    repo.commit_file("a.txt", "a\n", "one");
    test::TempDir dir;
    EXPECT_EQ(listing_outcome(repo, head_of(repo), listing_settings(git_answering(dir, c.subcommand, c.body))),
              c.error);
  }
}

TEST(RemotesFailure, GitTextIsRedactedAndClassified) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  test::TempDir dir;
  // Git's own message goes to stderr with credentials and a query in the URL. Both have to be gone
  // from the failure text, while the exit code and the rest of the message remain.
  const auto program = git_answering(dir, "remote", "echo 'fatal: https://bob:hunter2@h/x?t=SECRET' >&2; exit 128");
  platform::CancelToken cancel;
  auto list = list_remotes(repo.path(), head_of(repo), listing_settings(program), cancel);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind(), RemoteConfigError::Kind::Git);
  const LoadFailure failure = remotes_failure(list.error());
  EXPECT_EQ(failure, (LoadFailure{"Git exited unsuccessfully (Some(128)): fatal: https://h/x", std::nullopt,
                                  LoadFailureKind::Command}));

  // A Git error does not map to one kind: cancellation and timeout keep their own, and the nonzero
  // exit above becomes Command. Malformed output and exceeded limits both count as InvalidData.
  // The errors are built by hand, so no process has to hang or be stopped.
  struct Case {
    RemoteConfigError error;
    LoadFailureKind kind;
  } cases[] = {
      {{RemoteConfigError::Git{{GitProcessError::Cancelled{}}}}, LoadFailureKind::Cancelled},
      {{RemoteConfigError::Git{{GitProcessError::TimedOut{std::chrono::seconds(10)}}}}, LoadFailureKind::TimedOut},
      {{RemoteConfigError::Malformed{"remote name was duplicated"}}, LoadFailureKind::InvalidData},
      {{RemoteConfigError::TooManyRemotes{}}, LoadFailureKind::InvalidData},
      {{RemoteConfigError::TooManyUrls{UrlKind::Push, "o"}}, LoadFailureKind::InvalidData},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(remotes_failure(c.error), (LoadFailure{c.error.display(), std::nullopt, c.kind}));
  }
}

// The token is cancelled before the call, so the outcome does not depend on timing. The error is
// already a LoadFailure here, not a RemoteConfigError that still needs converting.
TEST(LoadRemotes, CancelledBeforeTheFirstRun) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  platform::CancelToken cancel;
  cancel.cancel();
  auto list = load_remotes(repo.path(), head_of(repo), cancel);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind, LoadFailureKind::Cancelled);
}

}  // namespace
}  // namespace ovix::git::remote
