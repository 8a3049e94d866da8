/*
 * Checks the texts shown for refused requests and the comparison that decides whether two sync
 * requests have the same target. The comparison is tested by changing one aspect of a full base
 * request at a time.
 */
#include "app/request_checks.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ovix::app {
namespace {

using git::remote::SyncKind;
using git::remote::SyncRequest;

TEST(RequestChecks, RefusalTexts) {
  using E = git::remote::SyncRequestError;
  // The text is put together from the field the error carries, so it names the upstream remote.
  EXPECT_EQ(display_to_string(E{E::InvalidName{git::remote::SyncField::UpstreamRemote}}),
            "upstream remote is empty or contains a NUL byte");
  using M = git::mutation::MutationRequestError;
  EXPECT_EQ(mutation_error_text(M{M::NothingStaged{}}), "there are no staged changes to commit");
}

// The kind counts as well: a push and a force with lease to the same ref differ. The operation id,
// generation, worktree and expected object ID do not count.
TEST(RequestChecks, SyncTargetsCompareRemoteBranchAndReferencesOnly) {
  SyncRequest base;
  base.kind = SyncKind::Push;
  base.remote = "origin";
  base.branch = "main";
  base.source_ref = "refs/heads/main";
  base.remote_ref = "refs/heads/main";
  base.expected_oid = "0123456789abcdef0123456789abcdef01234567";

  struct Case {
    const char* what;
    std::function<void(SyncRequest&)> change;
    bool same;
  } cases[] = {
      {"planned elsewhere", [](SyncRequest& r) { r.operation_id = 9, r.generation = 4, r.worktree = "/w"; }, true},
      {"another expected id", [](SyncRequest& r) { r.expected_oid.reset(); }, true},
      {"another kind", [](SyncRequest& r) { r.kind = SyncKind::ForceWithLease; }, false},
      {"another remote", [](SyncRequest& r) { r.remote = "upstream"; }, false},
      {"another branch", [](SyncRequest& r) { r.branch = "topic"; }, false},
      {"another destination", [](SyncRequest& r) { r.remote_ref = "refs/heads/other"; }, false},
      {"no source", [](SyncRequest& r) { r.source_ref.reset(); }, false},
  };
  for (const auto& c : cases) {
    SyncRequest changed = base;
    c.change(changed);
    EXPECT_EQ(sync_target_eq(base, changed), c.same) << c.what;
    // Asked both ways round, since equality must not depend on which request comes first.
    EXPECT_EQ(sync_target_eq(changed, base), c.same) << c.what;
  }
}

}  // namespace
}  // namespace ovix::app
