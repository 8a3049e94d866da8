/*
 * Checks when the mutation and sync slots count as busy, and when two parked confirmation requests
 * count as equal. A slot is busy while its work is queued or running, and free when idle or
 * finished, whether the work succeeded or failed. The confirmation test copies a request, changes
 * one field and expects the wrapped pair to differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/composer/composer.hpp"
#include "app/confirmation.hpp"
#include "app/mutation_slot.hpp"
#include "app/name_prompt.hpp"
#include "app/push_destination.hpp"
#include "app/remote_picker.hpp"
#include "app/sync_slot.hpp"
#include "app/sync_task_event.hpp"

namespace ovix::app {
namespace {

TEST(MutationSlot, BusyOnlyWhileQueuedOrRunning) {
  using S = MutationSlot;
  struct Case {
    MutationSlot slot;
    bool busy;
  } cases[] = {
      {S{S::Idle{}}, false},
      {S{S::Queued{}}, true},
      {S{S::Running{{}, git::mutation::MutationStage::ApplyingMutation}}, true},
      {S{S::Succeeded{}}, false},
      {S{S::Failed{}}, false},
  };
  // The index printed on failure tells which state was wrong, counted from zero in the slot's
  // variant.
  for (const auto& c : cases) EXPECT_EQ(c.slot.is_busy(), c.busy) << c.slot.value.index();
}

TEST(SyncSlot, BusyOnlyWhileQueuedOrRunning) {
  using S = SyncSlot;
  struct Case {
    SyncSlot slot;
    bool busy;
  } cases[] = {
      {S{S::Idle{}}, false},
      {S{S::Queued{}}, true},
      {S{S::Running{{git::remote::SyncProgress::Finalizing{}}, {}, false}}, true},
      {S{S::Succeeded{}}, false},
      {S{S::Failed{}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.slot.is_busy(), c.busy) << c.slot.value.index();
}

// Every part of a parked request takes part in the comparison (a member without a working `==`
// would silently delete the whole record's).
TEST(PendingConfirmation, ParkedRequestsCompareWhole) {
  using P = PendingConfirmation;
  git::mutation::MutationRequest discard;
  discard.kind = git::mutation::MutationKind::DiscardTrackedChanges;
  discard.paths = {"a", "b"};
  // The copy keeps the same kind and differs only in its paths, so a comparison by kind alone
  // would fail here.
  auto other = discard;
  other.paths.pop_back();
  EXPECT_EQ(P{P::Mutation{discard}}, P{P::Mutation{discard}});
  EXPECT_NE(P{P::Mutation{discard}}, P{P::Mutation{other}});
  // Different alternatives are unequal even when neither carries any data.
  EXPECT_NE(P{P::None{}}, P{P::AmendComposer{}});

  git::remote::SyncRequest push;
  push.kind = git::remote::SyncKind::ForceWithLease;
  push.expected_oid = std::string(40, 'a');
  auto moved = push;
  // The head is nested several types deep, so this also depends on each of those types comparing
  // its contents.
  moved.head = {git::repository::HeadState::Detached{std::string(40, 'b')}};
  EXPECT_EQ(P{P::Sync{push}}, P{P::Sync{push}});
  EXPECT_NE(P{P::Sync{push}}, P{P::Sync{moved}});
}

}  // namespace
}  // namespace ovix::app
