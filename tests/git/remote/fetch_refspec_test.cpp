#include "git/remote/fetch_refspec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::remote {
namespace {

TEST(MatchFetchRefspec, MapsOnlyPlainHeadsMappings) {
  struct Case {
    std::string ref;
    std::string refspec;
    std::optional<std::string> source;
  } cases[] = {
      {"refs/remotes/origin/feature/x", "+refs/heads/*:refs/remotes/origin/*", "refs/heads/feature/x"},
      {"refs/remotes/origin/main", "refs/heads/*:refs/remotes/origin/*", "refs/heads/main"},
      {"refs/remotes/origin/main", "refs/heads/main:refs/remotes/origin/main", "refs/heads/main"},
      {"refs/remotes/origin/other", "refs/heads/main:refs/remotes/origin/main", std::nullopt},
      // A pattern in the middle of both sides; the star may stand for nothing.
      {"refs/remotes/o/pre-x-post", "refs/heads/a-*-b:refs/remotes/o/pre-*-post", "refs/heads/a-x-b"},
      {"refs/remotes/o/pre--post", "refs/heads/*:refs/remotes/o/pre-*-post", "refs/heads/"},
      // Prefix and suffix must not overlap.
      {"refs/remotes/o/ab", "refs/heads/*:refs/remotes/o/ab*b", std::nullopt},
      {"refs/remotes/origin/tmp/x", "^refs/heads/tmp/*", std::nullopt},
      {"refs/remotes/origin/tmp/x", "+^refs/heads/tmp/*:refs/remotes/origin/tmp/*", std::nullopt},
      {"refs/heads/main", "refs/heads/main", std::nullopt},  // no colon
      {"refs/tags/v1", "refs/tags/*:refs/tags/*", std::nullopt},
      {"refs/remotes/o/a/x/b", "refs/heads/*/x/*:refs/remotes/o/*/*", std::nullopt},
      {"refs/remotes/o/a", "refs/heads/a:refs/remotes/o/*", std::nullopt},    // star on one side only
      {"refs/remotes/o/a", "++refs/heads/*:refs/remotes/o/*", std::nullopt},  // only one "+" is removed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match_fetch_refspec(c.ref, c.refspec), c.source) << c.ref << " with " << c.refspec;
  }
}

TEST(AssembleRemoteBranches, ListsUnambiguousBranchesByRemoteAndRef) {
  const std::string a(40, 'a');
  const std::string b(40, 'b');
  const TrackingRefs tracking{
      {"refs/remotes/origin/main", a}, {"refs/remotes/origin/feature/x", b}, {"refs/remotes/fork/main", b},
      {"refs/remotes/mirror/main", a}, {"refs/remotes/mirror-old/main", b},  {"refs/remotes/same/one", a},
      {"refs/remotes/same/two", a},    {"refs/remotes/split/x", a},
  };
  const RefspecsByRemote refspecs{
      {"origin", {"+refs/heads/*:refs/remotes/origin/*", "refs/tags/*:refs/tags/*"}},
      {"fork", {"+refs/heads/*:refs/remotes/fork/*"}},
      // Two tracking refs claim refs/heads/main with different ids: the branch is left out.
      {"mirror", {"refs/heads/main:refs/remotes/mirror/main", "refs/heads/main:refs/remotes/mirror-old/main"}},
      // Two tracking refs with the same id: listed once.
      {"same", {"refs/heads/m:refs/remotes/same/one", "refs/heads/m:refs/remotes/same/two"}},
      // One tracking ref mapped to two different branches: no branch.
      {"split", {"refs/heads/*:refs/remotes/split/*", "refs/heads/y:refs/remotes/split/x"}},
      {"unlisted", {"+refs/heads/*:refs/remotes/origin/*"}},
  };
  const std::vector<std::string> remotes{"fork", "mirror", "none", "origin", "same", "split"};
  auto branches = assemble_remote_branches(remotes, tracking, refspecs);
  EXPECT_EQ(branches, (std::vector<RemoteBranch>{
                          {"fork", "refs/heads/main", "main", b},
                          {"origin", "refs/heads/feature/x", "feature/x", b},
                          {"origin", "refs/heads/main", "main", a},
                          {"same", "refs/heads/m", "m", a},
                      }));
}

}  // namespace
}  // namespace ovix::git::remote
