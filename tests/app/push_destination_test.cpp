// The push chooser's candidates, their order and the remote object ID a push expects to replace,
// on hand-made remote lists.
#include "app/push_destination.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ovix::app {
namespace {

using git::remote::RemoteBranch;
using git::remote::RemoteEntry;
using git::remote::RemoteList;
using Pairs = std::vector<PushDestination>;

// Three distinct ids of full SHA-1 length, so the id that comes back tells which source it was
// taken from.
const std::string kOld(40, 'a');
const std::string kTracking(40, 'b');
const std::string kTip(40, 'c');

// The tip is the object ID reported for the remote itself. It is absent by default, and the
// candidate tests leave it so.
RemoteEntry remote(const std::string& name, std::optional<std::string> tip = std::nullopt) {
  return RemoteEntry{name, name, {}, {}, std::move(tip)};
}

// Takes the short name and stores it both as a full ref and as it is. Destinations are compared by
// the full ref.
RemoteBranch branch(const std::string& remote, const std::string& name, const std::string& oid) {
  return RemoteBranch{remote, "refs/heads/" + name, name, oid};
}

// Without a tracking id the upstream still names a destination, but it cannot supply an expected
// object ID.
git::remote::ConfiguredUpstream upstream(const std::string& remote, const std::string& ref,
                                         std::optional<std::string> tracking = std::nullopt) {
  git::remote::ConfiguredUpstream u;
  u.remote = remote;
  u.merge_ref = ref;
  u.tracking_oid = std::move(tracking);
  return u;
}

// Each remote offers the local branch's name even if it lists no such branch, and the listed
// branches are added to that. In the first case origin's main arises as the upstream, as the same
// name and as a listed branch, yet appears once, which leaves three candidates.
TEST(PushDestinations, CandidatesComeOnceEachUpstreamThenSameNameThenTheRest) {
  struct Case {
    std::string what;
    RemoteList remotes;
    std::string local_ref;
    Pairs expected;
  } cases[] = {
      {"branch main; remotes fork and origin; upstream origin/main; origin has dev and main",
       {{remote("fork"), remote("origin")},
        {branch("origin", "dev", kOld), branch("origin", "main", kOld)},
        "main",
        upstream("origin", "refs/heads/main")},
       "refs/heads/main",
       {{"origin", "refs/heads/main"}, {"fork", "refs/heads/main"}, {"origin", "refs/heads/dev"}}},
      {"no upstream: the same-name group leads, by remote",
       {{remote("origin"), remote("b")}, {branch("origin", "zz", kOld), branch("b", "a", kOld)}, "topic", std::nullopt},
       "refs/heads/topic",
       {{"b", "refs/heads/topic"},
        {"origin", "refs/heads/topic"},
        {"b", "refs/heads/a"},
        {"origin", "refs/heads/zz"}}},
      {"an upstream of another name comes before the same-name pairs and is not repeated",
       {{remote("origin")}, {branch("origin", "trunk", kOld)}, "work", upstream("origin", "refs/heads/trunk")},
       "refs/heads/work",
       {{"origin", "refs/heads/trunk"}, {"origin", "refs/heads/work"}}},
      {"texts compare bytewise: a proper prefix first, upper case before lower case",
       {{remote("o"), remote("origin")},
        {branch("o", "b", kOld), branch("o", "B", kOld), branch("o", "ba", kOld)},
        "x",
        std::nullopt},
       "refs/heads/x",
       {{"o", "refs/heads/x"}, {"origin", "refs/heads/x"}, {"o", "refs/heads/B"}, {"o", "refs/heads/b"},
        {"o", "refs/heads/ba"}}},
  };
  // Vectors compare element by element, so a wrong order fails just as a missing or repeated pair
  // does.
  for (const auto& c : cases) EXPECT_EQ(push_destination_candidates(c.remotes, c.local_ref), c.expected) << c.what;
}

// The key holds two flags before the two texts, and false sorts before true. The first flag is
// false for the upstream pair, the second for a destination ref equal to the local one.
TEST(PushDestinations, SortKeyRanksTheUpstreamPairThenTheLocalName) {
  const std::optional<PushDestination> up = PushDestination{"origin", "refs/heads/main"};
  const PushDestination upstream_pair{"origin", "refs/heads/main"};
  const PushDestination same_name{"fork", "refs/heads/main"};
  const PushDestination other{"a", "refs/heads/dev"};
  EXPECT_EQ(push_destination_sort_key(up, "refs/heads/main", upstream_pair),
            (PushDestinationSortKey{false, false, "origin", "refs/heads/main"}));
  // The same pair without a configured upstream: the first flag turns true, while the second stays
  // false because the ref still matches the local branch.
  EXPECT_EQ(push_destination_sort_key(std::nullopt, "refs/heads/main", upstream_pair),
            (PushDestinationSortKey{true, false, "origin", "refs/heads/main"}));
  // Neither the upstream nor the local name, so both flags are true and the pair falls into the
  // last group.
  EXPECT_EQ(push_destination_sort_key(up, "refs/heads/main", other),
            (PushDestinationSortKey{true, true, "a", "refs/heads/dev"}));
  // Only both texts together make the upstream pair.
  EXPECT_TRUE(push_destination_sort_key(up, "refs/heads/x", same_name).not_upstream);
  // The flags outrank the texts: "fork" sorts before "origin" as text, yet the upstream pair on
  // origin comes first.
  EXPECT_TRUE(push_destination_less(up, "refs/heads/main", upstream_pair, same_name));
  // Again against the text order: "a" precedes "fork", but its ref is not the local name.
  EXPECT_TRUE(push_destination_less(up, "refs/heads/main", same_name, other));
  EXPECT_FALSE(push_destination_less(up, "refs/heads/main", other, same_name));
  // A pair is not less than itself, which sorting with a strict order requires.
  EXPECT_FALSE(push_destination_less(up, "refs/heads/main", other, other));
}

// The sources are tried in turn and the first that has an id wins. The listed branch must match
// both the remote and the ref, and the tip counts only if the destination equals the local ref.
// With no source left the result is empty.
TEST(PushDestinations, ExpectedOidPrefersTheRemoteBranchThenTheUpstreamThenTheRemotesTip) {
  // Carries a tip in all cases, so an empty result shows that the tip was passed over, not that it
  // was missing.
  const RemoteEntry origin = remote("origin", kTip);
  struct Case {
    std::string what;
    RemoteList remotes;
    std::string destination;
    std::optional<std::string> local_ref;
    std::optional<std::string> expected;
  } cases[] = {
      {"the listed remote branch",
       {{origin}, {branch("origin", "dev", kOld)}, "main", upstream("origin", "refs/heads/dev", kTracking)},
       "refs/heads/dev",
       "refs/heads/dev",
       kOld},
      {"a branch of another remote does not count; the upstream's tracking id does",
       {{origin}, {branch("fork", "dev", kOld)}, "main", upstream("origin", "refs/heads/dev", kTracking)},
       "refs/heads/dev",
       "refs/heads/dev",
       kTracking},
      {"an upstream without a tracking id falls through to the tip of the current branch",
       {{origin}, {}, "main", upstream("origin", "refs/heads/main")},
       "refs/heads/main",
       "refs/heads/main",
       kTip},
      {"the tip only for the local ref", {{origin}, {}, "main", std::nullopt}, "refs/heads/other", "refs/heads/main",
       std::nullopt},
      {"the tip not without a branch", {{origin}, {}, std::nullopt, std::nullopt}, "refs/heads/main", std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expected_remote_oid(c.remotes, origin, c.destination, c.local_ref), c.expected) << c.what;
}

}  // namespace
}  // namespace ovix::app
