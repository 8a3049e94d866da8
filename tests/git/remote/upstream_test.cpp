#include "git/remote/upstream.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "listing_checks.hpp"
#include "support/git_repo.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::remote {
namespace {

using repository::HeadState;

using listing_test::listing_settings;
using listing_test::malformed;
using listing_test::outcome;
using listing_test::trimmed;

TEST(SingleValueOutput, OneNonEmptyLineWithOrWithoutItsLineFeed) {
  struct Case {
    std::string output;
    std::string value;  // or the error text
  } cases[] = {
      {"refs/remotes/origin/main\n", "refs/remotes/origin/main"},
      {"refs/remotes/origin/main", "refs/remotes/origin/main"},
      {"value\r\r\n", "value"},
      {"two words \n", "two words "},
      {"", malformed("upstream tracking ref")},
      {"\n", malformed("upstream tracking ref")},
      {"\r\n", malformed("upstream tracking ref")},
      {"\nsecond\n", malformed("upstream tracking ref")},  // an empty first line is missing
      {"first\n\n", malformed("single-value Git output contained multiple lines")},
      {"first\nsecond", malformed("single-value Git output contained multiple lines")},
      {"\xff\n", malformed("Git output was not UTF-8")},
  };
  for (const auto& c : cases) {
    auto value = single_value_output(c.output, "upstream tracking ref");
    EXPECT_EQ(value ? *value : value.error().display(), c.value) << c.output;
  }
}

// A ref name keeps its bytes, so the tracking ref is read by lines only.
TEST(SingleValueOutput, ALineOfBytesForARefName) {
  EXPECT_EQ(single_line_output("refs/remotes/r\xe9/m\xe9\n", "upstream tracking ref").value(),
            "refs/remotes/r\xe9/m\xe9");
  EXPECT_EQ(single_line_output("a\xff\nb\n", "upstream tracking ref").error().display(),
            malformed("single-value Git output contained multiple lines"));
}

TEST(ParseAheadBehind, TwoUnsignedCountsOnOneLine) {
  struct Case {
    std::string output;
    std::string result;
  } cases[] = {
      {"3\t5\n", "3/5"},
      {"  +0 \f +4294967295\r\n", "0/4294967295"},
      {"", malformed("upstream ahead/behind counts")},
      {"\t \n", malformed("ahead count was missing")},
      {"4294967296\t0\n", malformed("ahead count was not numeric")},
      {"-1\t0\n", malformed("ahead count was not numeric")},
      {"+\t0\n", malformed("ahead count was not numeric")},
      {"1\n", malformed("behind count was missing")},
      {"1\t4294967296\n", malformed("behind count was not numeric")},
      {"1\t-2\n", malformed("behind count was not numeric")},
      {"1\t2\t3\n", malformed("ahead/behind output had unexpected fields")},
      {"1\t2\n3\n", malformed("single-value Git output contained multiple lines")},
  };
  for (const auto& c : cases) {
    auto counts = parse_ahead_behind(c.output);
    EXPECT_EQ(counts ? std::to_string(counts->ahead) + "/" + std::to_string(counts->behind) : counts.error().display(),
              c.result)
        << c.output;
  }
}

// A clone (as `clone` sets it up) of a bare remote, one commit on each side since the clone, fetched.
struct DivergedClone {
  test::GitRepo remote{"--bare"};
  test::GitRepo seed;
  test::GitRepo clone;

  DivergedClone() {
    seed.commit_file("a.txt", "a\n", "base");
    seed.sh("git push -q " + remote.path().string() + " main");
    clone.sh("git remote add origin " + remote.path().string() +
             " && git fetch -q origin && git checkout -q -B main --track origin/main");
    clone.commit_file("b.txt", "b\n", "mine");
    clone.commit_file("c.txt", "c\n", "mine too");
    seed.commit_file("d.txt", "d\n", "theirs");
    seed.sh("git push -q " + remote.path().string() + " main");
    clone.sh("git fetch -q");
  }

  HeadState head() const { return HeadState{HeadState::Branch{"main", trimmed(clone.git("rev-parse HEAD"))}}; }
};

TEST(ResolveUpstream, CountsMatchGitOnADivergedClone) {
  DivergedClone repos;
  platform::CancelToken cancel;
  auto upstream = resolve_upstream(repos.clone.path(), repos.head(), "main", listing_settings(), cancel);
  ASSERT_TRUE(upstream) << upstream.error().display();
  ASSERT_TRUE(*upstream);
  std::istringstream counts(repos.clone.git("rev-list --left-right --count HEAD...@{upstream}"));
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  counts >> ahead >> behind;
  EXPECT_EQ(ahead, 2u);
  EXPECT_EQ(behind, 1u);
  EXPECT_EQ(**upstream, (ConfiguredUpstream{"origin", "refs/heads/main", "refs/remotes/origin/main",
                                            trimmed(repos.clone.git("rev-parse origin/main")), ahead, behind}));
}

TEST(ResolveUpstream, RunsOnlyWhatTheStateAllows) {
  struct Case {
    std::string what;
    std::string script;  // run in a repository with one commit on main
    bool unborn = false;
    std::optional<ConfiguredUpstream> upstream;
    std::size_t calls = 0;
  } cases[] = {
      {"no upstream configured", "", false, std::nullopt, 2},
      // Configured, but the remote-tracking ref was never fetched: @{upstream} does not resolve.
      {"before the first fetch",
       "git remote add origin /nowhere && git config branch.main.remote origin && "
       "git config branch.main.merge refs/heads/main",
       false, ConfiguredUpstream{"origin", "refs/heads/main", {}, {}, {}, {}}, 3},
      {"unborn branch with an upstream",
       "git checkout -q --orphan fresh && git config branch.fresh.remote origin && "
       "git config branch.fresh.merge refs/heads/fresh",
       true, ConfiguredUpstream{"origin", "refs/heads/fresh", {}, {}, {}, {}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::GitRepo repo;
    const std::string id = repo.commit_file("a.txt", "a\n", "one");
    if (!c.script.empty()) repo.sh(c.script);
    test::RecordingGit git;
    platform::CancelToken cancel;
    const HeadState head = c.unborn ? HeadState{HeadState::Unborn{"fresh"}} : HeadState{HeadState::Branch{"main", id}};
    auto upstream =
        resolve_upstream(repo.path(), head, c.unborn ? "fresh" : "main", listing_settings(git.program()), cancel);
    ASSERT_TRUE(upstream) << upstream.error().display();
    EXPECT_EQ(*upstream, c.upstream);
    auto calls = git.calls();
    EXPECT_EQ(calls.size(), c.calls);
    for (const auto& call : calls) EXPECT_NE(call.at(3), "rev-list");
  }
}

TEST(ResolveUpstream, LocalUpstreamResolvesWithCounts) {
  test::GitRepo repo;
  const std::string base = repo.commit_file("a.txt", "a\n", "base");
  repo.sh("git branch base && git config branch.main.remote . && git config branch.main.merge refs/heads/base");
  const std::string id = repo.commit_file("b.txt", "b\n", "ahead");
  platform::CancelToken cancel;
  auto upstream =
      resolve_upstream(repo.path(), HeadState{HeadState::Branch{"main", id}}, "main", listing_settings(), cancel);
  ASSERT_TRUE(upstream) << upstream.error().display();
  EXPECT_EQ(*upstream, (ConfiguredUpstream{".", "refs/heads/base", "refs/heads/base", base, 1u, 0u}));
}

TEST(ResolveUpstream, RefusesAmbiguousOrInvalidConfiguration) {
  struct Case {
    std::string config;
    std::string error;
  } cases[] = {
      {"git config branch.main.remote origin",
       malformed("configured upstream must contain exactly one remote and merge ref")},
      {"git config branch.main.merge refs/heads/main",
       malformed("configured upstream must contain exactly one remote and merge ref")},
      {"git config branch.main.remote origin && git config --add branch.main.remote fork && "
       "git config branch.main.merge refs/heads/main",
       malformed("configured upstream must contain exactly one remote and merge ref")},
      {"git config branch.main.remote origin && git config branch.main.merge main",
       malformed("configured upstream remote or merge ref was invalid")},
      // An empty value counts as no value at all.
      {"git config branch.main.remote '' && git config branch.main.merge refs/heads/main",
       malformed("configured upstream must contain exactly one remote and merge ref")},
  };
  for (const auto& c : cases) {
    test::GitRepo repo;
    const std::string id = repo.commit_file("a.txt", "a\n", "one");
    repo.sh(c.config);
    platform::CancelToken cancel;
    EXPECT_EQ(outcome(resolve_upstream(repo.path(), HeadState{HeadState::Branch{"main", id}}, "main",
                                       listing_settings(), cancel)),
              c.error)
        << c.config;
  }
}

}  // namespace
}  // namespace ovix::git::remote
