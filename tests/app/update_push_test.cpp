// The push chooser, force-with-lease and the interactive retry on hand-made repository contexts
// and remote lists (no Git runs): which destinations are offered, what a chosen push expects to
// replace, and when a failed synchronisation may be tried again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "support/sync_app.hpp"

namespace ovix::app {
namespace {

using git::GitFailureKind;
using git::PushRejection;
using git::remote::PushTarget;
using git::remote::SyncKind;
using git::remote::SyncOutcome;
using git::remote::SyncRequest;
using git::remote::SyncRequestError;
using git::remote::SyncSuccess;
using Head = git::repository::HeadState;
using Subject = git::mutation::ConfirmationSubject;
using test::effect_kinds;
using test::Names;
using test::started_sync;
using test::sync_app;

// Each object ID repeats one hexadecimal digit forty times. That gives the request builder an ID
// it accepts, and the different letters show in a failed comparison which source a wrong ID came
// from.
const std::string kHead(40, 'a');
const std::string kTracking(40, 'b');  // the upstream's tracking ID in sync_app
const std::string kOriginDev(40, 'd');
const std::string kOriginMain(40, 'e');
const std::string kForkTip(40, 'f');

// The refusal texts are compared in full, so a change of wording in the app has to be made here
// too.
constexpr std::string_view kDetached = "Push requires a named local branch; detached HEAD is not pushed.";
constexpr std::string_view kNotAfterNonFastForward =
    "Force-with-lease is offered only after a non-fast-forward push rejection.";
constexpr std::string_view kNoLease =
    "Force-with-lease requires a fetched remote object ID; fetch and review before retrying.";
constexpr std::string_view kHeadChanged =
    "HEAD changed since the failed synchronization; start the operation again instead of retrying a stale "
    "interactive handoff.";
constexpr std::string_view kNotInteractive =
    "Interactive Git handoff is available only after a credential or SSH host-verification failure.";
constexpr std::string_view kStaleFirstPush =
    "The current branch now has an upstream; start a new push instead of retrying the stale first push.";
constexpr std::string_view kTargetDiffers =
    "The current branch, upstream, or remote differs from the failed synchronization; start the operation again.";

// Branch main at kHead; remotes fork and origin; origin lists dev and main; the upstream, when
// asked for, is origin's main.
App example_app(bool upstream) {
  // The order of both lists matters to the tests: fork is front() and origin back() among the
  // remotes, and origin's main is back() among the branches. Cases edit or erase by these
  // positions, so a reordering would make them change the wrong entry.
  App app = sync_app({"fork", "origin"}, upstream ? std::optional<std::string>("origin") : std::nullopt);
  app.remotes.branches = {{"origin", "refs/heads/dev", "dev", kOriginDev},
                          {"origin", "refs/heads/main", "main", kOriginMain}};
  return app;
}

Effects act(App& app, Action action) { return app.apply(std::move(action)); }

// `P`, the row chosen with the pointer, Enter.
Effects push_to(App& app, const std::string& remote, const std::string& ref) {
  // Push has to come first because it opens the picker that the other two actions work on. Only
  // the effects of Enter are returned, so a sync found in them was started by the choice and not
  // by opening the picker.
  act(app, Action{Action::Push{}});
  act(app, Action{Action::ChoosePushDestination{remote, ref}});
  return act(app, Action{Action::Activate{}});
}

// The request the push started; fails the test when none started.
SyncRequest pushed(App& app, const std::string& remote, const std::string& ref) {
  const Effects effects = push_to(app, remote, ref);
  const auto* request = started_sync(effects);
  // The ASSERT macros need a function that returns void, so a missing request is recorded here as
  // a non-fatal failure and an empty request is returned instead of dereferencing null.
  EXPECT_NE(request, nullptr);
  return request ? *request : SyncRequest{};
}

// `f` with origin chosen in the remote picker; the request it started.
SyncRequest fetched_origin(App& app) {
  // With two remotes and no upstream, Fetch only opens the remote picker, and the request comes
  // from Enter. Where there is a single remote, as in the interactive retry test, Fetch alone
  // starts it.
  act(app, Action{Action::Fetch{}});
  act(app, Action{Action::ChooseRemote{"origin"}});
  const Effects effects = act(app, Action{Action::Activate{}});
  const auto* request = started_sync(effects);
  EXPECT_NE(request, nullptr);
  return request ? *request : SyncRequest{};
}

// Stands in for the end of a sync task: the result arrives as an event and moves the slot to
// Succeeded or Failed. Nothing else ends a sync in these tests.
void finish(App& app, git::remote::SyncResult result) {
  act(app, Action{Action::SyncFinished{{SyncTaskEvent::Finished{std::move(result)}}}});
}

// The outcome carries the request itself, since a later retry is planned from the request kept
// with the failure. The kind decides which retry key is accepted: a non-fast-forward rejection for
// force-with-lease, credentials or host verification for the interactive hand-off.
void fail(App& app, const SyncRequest& request, GitFailureKind kind) {
  SyncOutcome outcome;
  outcome.request = request;
  outcome.message = "failed";
  outcome.failure_kind = std::move(kind);
  finish(app, std::move(outcome));
}

// The reason inside the rejection matters, not only that a push was rejected: StaleLease is a
// RejectedPush as well, yet force-with-lease is refused after it.
const GitFailureKind kNonFastForward{GitFailureKind::RejectedPush{{PushRejection::NonFastForward{}}}};
const GitFailureKind kCredentials{GitFailureKind::CredentialsRequired{}};

// Only the presence of a dialog counts for the cases that use it, so its contents are left empty.
ConfirmationDialog a_dialog() { return {{}, {}, {}, Subject{Subject::Mutation{}}, 0}; }

std::vector<PushDestination> rows(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<PushDestination> out;
  for (const auto& [remote, ref] : pairs) out.push_back({remote, ref});
  return out;
}

// A destination can qualify more than once. With the upstream set, origin's main is the upstream,
// a same-name row and a listed branch, yet it appears once, at the earliest of those places. That
// leaves three rows: origin main, fork main, origin dev.
TEST(UpdatePush, PickerOffersEachDestinationOnce) {
  struct Case {
    const char* what;
    std::function<App()> make;
    std::optional<std::vector<PushDestination>> rows;  // none: no picker opens
    // The status line after Push. None means that opening the picker cleared the earlier text,
    // while "before" means that the refusal left it alone.
    std::optional<std::string> status;
  } cases[] = {
      {"upstream first, then main on every remote, then the rest", [] { return example_app(true); },
       rows({{"origin", "refs/heads/main"}, {"fork", "refs/heads/main"}, {"origin", "refs/heads/dev"}}), std::nullopt},
      {"without upstream the same-name rows lead, by remote", [] { return example_app(false); },
       rows({{"fork", "refs/heads/main"}, {"origin", "refs/heads/main"}, {"origin", "refs/heads/dev"}}), std::nullopt},
      {"an unborn branch may be pushed", [] { return sync_app({"origin"}, std::nullopt, {Head::Unborn{"main"}}); },
       rows({{"origin", "refs/heads/main"}}), std::nullopt},
      {"detached HEAD",
       [] {
         App app = sync_app({"origin"}, std::nullopt, {Head::Detached{kHead}});
         return app;
       },
       std::nullopt, std::string(kDetached)},
      {"no remotes", [] { return sync_app({}); }, std::nullopt, "No Git remotes are configured."},
      {"a guard's refusal text",
       [] {
         App app = example_app(true);
         app.view.context_pane.remotes_loading = true;
         return app;
       },
       std::nullopt, "Remote discovery is still running."},
      {"a guard that refuses silently leaves the status",
       [] {
         // A queued mutation refuses the push without a text of its own. The redraw is still
         // expected, so the status line is the only thing that tells this case from a spoken
         // refusal.
         App app = example_app(true);
         app.mutation = {MutationSlot::Queued{}};
         return app;
       },
       std::nullopt, "before"},
      {"no worktree",
       [] {
         return sync_app({"origin"}, std::nullopt, {Head::Branch{"main", kHead}}, false);
       },
       std::nullopt, "Synchronization requires a worktree."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = c.make();
    // A known text beforehand lets the check below tell a cleared status from one that was
    // replaced or never touched.
    app.view.status = "before";
    EXPECT_EQ(effect_kinds(act(app, Action{Action::Push{}})), Names{"Redraw"});
    EXPECT_EQ(app.view.status, c.status);
    if (!c.rows) {
      EXPECT_FALSE(app.view.push_picker);
      continue;
    }
    // Comparing the whole picker also fixes its starting state: both row lists are equal because
    // the empty filter drops nothing, and the selection starts at 0.
    EXPECT_EQ(app.view.push_picker, (PushDestinationPicker{*c.rows, *c.rows, "", 0, false}));
  }
}

// Two decisions are checked. The upstream is recorded only when the branch has none and the
// destination has the branch's own name, so main to dev stays a plain push. The expected ID comes
// from the listed remote branch if there is one; otherwise the remote's tip of the current branch
// or the upstream's tracking ID serves, and with none of them it stays empty.
TEST(UpdatePush, ChoosingBuildsThePushForTheDestination) {
  struct Case {
    const char* what;
    bool upstream;
    // Runs before the picker opens, so both the offered rows and the built request see the changed
    // state.
    std::function<void(App&)> change;
    std::string remote;
    std::string ref;
    SyncKind kind;
    std::optional<std::string> expected_oid;
  } cases[] = {
      {"a first push of main records the upstream; nothing known of fork", false, [](App&) {}, "fork",
       "refs/heads/main", SyncKind::PushSetUpstream, std::nullopt},
      {"the fork's tip of the current branch is expected", false,
       [](App& a) { a.remotes.remotes.edit().front().current_branch_oid = kForkTip; }, "fork", "refs/heads/main",
       SyncKind::PushSetUpstream, kForkTip},
      {"another branch never records the upstream and expects its remote branch", false, [](App&) {}, "origin",
       "refs/heads/dev", SyncKind::Push, kOriginDev},
      {"with an upstream no push records one", true, [](App&) {}, "fork", "refs/heads/main", SyncKind::Push,
       std::nullopt},
      {"the remote branch wins over the upstream's tracking ID", true, [](App&) {}, "origin", "refs/heads/main",
       SyncKind::Push, kOriginMain},
      {"the upstream's tracking ID when no remote branch is listed", true, [](App& a) { a.remotes.branches = {}; },
       "origin", "refs/heads/main", SyncKind::Push, kTracking},
      {"the remote branch wins over the remote's tip", false,
       [](App& a) { a.remotes.remotes.edit().back().current_branch_oid = kForkTip; }, "origin", "refs/heads/main",
       SyncKind::PushSetUpstream, kOriginMain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = example_app(c.upstream);
    c.change(app);
    app.view.status = "before";
    const Effects effects = push_to(app, c.remote, c.ref);
    EXPECT_EQ(effect_kinds(effects), (Names{"StartSync", "Redraw"}));
    ASSERT_NE(started_sync(effects), nullptr);
    const SyncRequest& request = *started_sync(effects);
    EXPECT_EQ(request.kind, c.kind);
    // The kind and the flag say the same thing twice and must agree, or a request could claim one
    // and do the other.
    EXPECT_EQ(request.set_upstream, c.kind == SyncKind::PushSetUpstream);
    EXPECT_EQ(request.remote, c.remote);
    EXPECT_EQ(request.remote_ref, c.ref);
    EXPECT_EQ(request.expected_oid, c.expected_oid);
    EXPECT_EQ(request.branch, "main");
    EXPECT_EQ(request.source_ref, "refs/heads/main");
    EXPECT_EQ(request.head, (Head{Head::Branch{"main", kHead}}));
    // A new app counts from 1, so this also shows that opening the picker and choosing a row use
    // up no id.
    EXPECT_EQ(request.operation_id, 1u);
    EXPECT_EQ(app.sync, SyncSlot{SyncSlot::Queued{request.summary()}});
    EXPECT_FALSE(app.view.push_picker);
    EXPECT_EQ(app.view.status, std::nullopt);
  }
}

// The picker opens on a good state that is then changed behind it, so Enter has to repeat the
// checks instead of relying on those made by Push. Whatever the reason, the picker closes and the
// sync slot stays empty.
TEST(UpdatePush, ChoosingRefusesAndClosesThePicker) {
  struct Case {
    const char* what;
    std::function<void(App&)> change;  // after the picker opened
    Names effects;
    std::optional<std::string> status;
    // The id counter afterwards. It stays at 1 when the refusal comes before a request is built,
    // and is 2 when the builder itself refuses, because the id was already taken for it.
    std::uint64_t next_id;
  } cases[] = {
      {"a filter that matches nothing",
       [](App& a) {
         a.view.push_picker->filter = "zzz";
         // The filter text takes effect on the rows through this call. With "zzz" no row is left,
         // so Enter has nothing to select.
         a.view.push_picker->refilter();
       },
       {"Redraw"},
       "No push destination matches the current filter.",
       1},
      {"a remote removed since the picker opened",
       [](App& a) { a.remotes.remotes.edit().erase(a.remotes.remotes.edit().begin()); },
       {"Redraw"},
       "The selected remote is no longer available.",
       1},
      {"a guard's refusal",
       [](App& a) { a.view.context_pane.remotes_loading = true; },
       {"Redraw"},
       "Remote discovery is still running.",
       1},
      {"HEAD detached since the picker opened",
       [](App& a) {
         // HEAD and the current branch kept with the remotes are changed together, so that the two
         // agree that no branch is checked out.
         test::move_head(a, {Head::Detached{kHead}});
         a.remotes.current_branch.reset();
       },
       {"Redraw"},
       std::string(kDetached),
       1},
      {"a builder refusal keeps its id taken",
       [](App& a) { a.remotes.remotes.edit().front().current_branch_oid = "not hex"; },
       {"Redraw"},
       SyncRequestError{SyncRequestError::ExpectedOidNotHexadecimal{}}.display(),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without an upstream the first row is fork's main, and Enter below takes it because no other
    // row is chosen. That is why the cases erase or spoil the first remote: a change to origin
    // would not touch the selected destination.
    App app = example_app(false);
    act(app, Action{Action::Push{}});
    ASSERT_TRUE(app.view.push_picker);
    c.change(app);
    EXPECT_EQ(effect_kinds(act(app, Action{Action::Activate{}})), c.effects);
    EXPECT_EQ(app.view.status, c.status);
    EXPECT_FALSE(app.view.push_picker);
    EXPECT_EQ(app.sync, SyncSlot{});
    EXPECT_EQ(app.next_request_id, c.next_id);
  }
  // Called directly with no picker open, the chooser has no row to act on and returns no effects.
  App app = example_app(false);
  EXPECT_TRUE(app.choose_push_destination().empty());
}

// The key starts nothing by itself. It rebuilds the failed push, turns it into a lease request and
// parks that behind a dialog; only Confirm queues it.
TEST(UpdatePush, ForceWithLeaseAsksToConfirmTheLease) {
  App app = example_app(true);
  const SyncRequest push = pushed(app, "origin", "refs/heads/main");
  fail(app, push, kNonFastForward);
  EXPECT_EQ(effect_kinds(act(app, Action{Action::ForceWithLease{}})), Names{"Redraw"});
  ASSERT_TRUE(app.view.confirmation);
  // The ID shown to the user is the one the parked request expects to replace. Here it is origin's
  // listed main, not the upstream's tracking ID, because the listed branch wins.
  EXPECT_EQ(
      *app.view.confirmation,
      (ConfirmationDialog{{},
                          {},
                          {"remote: origin", "ref: refs/heads/main", "expected remote OID: " + kOriginMain},
                          Subject{Subject::ForceWithLease{"origin", "refs/heads/main", "refs/heads/main", kOriginMain}},
                          0}));
  const auto* parked = std::get_if<PendingConfirmation::Sync>(&app.pending_confirmation.value);
  ASSERT_NE(parked, nullptr);
  SyncRequest lease = push;  // the push's plan under a new id; the rebuild took the id before it
  lease.kind = SyncKind::ForceWithLease;
  // The push took id 1, the rebuild that validates it 2, and the lease made from the rebuilt push
  // 3.
  lease.operation_id = 3;
  EXPECT_EQ(parked->request, lease);
  // The failure stays in the slot while the dialog waits; the lease replaces it only on Confirm.
  EXPECT_TRUE(std::holds_alternative<SyncSlot::Failed>(app.sync.value));

  const Effects confirmed = act(app, Action{Action::Confirm{}});
  ASSERT_NE(started_sync(confirmed), nullptr);
  // Confirm starts exactly the parked request, so what runs is what the dialog described. The
  // pending confirmation is then emptied, which keeps the same lease from being confirmed twice.
  EXPECT_EQ(*started_sync(confirmed), lease);
  EXPECT_EQ(app.sync, SyncSlot{SyncSlot::Queued{lease.summary()}});
  EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
}

// The refusals are of two sorts. An idle or succeeded slot, an open dialog and a running mutation
// leave the key without effect or text, while a kept failure that does not qualify gets an
// explanation. In both sorts the slot stays as it was and nothing is parked for confirmation.
TEST(UpdatePush, ForceWithLeaseIsOfferedOnlyAfterANonFastForward) {
  struct Case {
    const char* what;
    std::function<void(App&)> setup;    // leaves the slot as the key finds it
    std::optional<std::string> status;  // "before" when untouched
    bool redraws;
    // Rows that omit this start with "before" on the status line; only the push picker row starts
    // with an empty one.
    std::optional<std::string> before = "before";  // the status line when the key is pressed
  } cases[] = {
      {"an idle slot does nothing", [](App&) {}, "before", false},
      {"a failed fetch", [](App& a) { fail(a, fetched_origin(a), {GitFailureKind::Command{}}); },
       std::string(kNotAfterNonFastForward), true},
      {"a lease that went stale",
       [](App& a) {
         // The argument is evaluated before the call, so the push is started first and then fails
         // with its own request. The later cases rely on the same nesting.
         fail(a, pushed(a, "origin", "refs/heads/main"), {GitFailureKind::RejectedPush{{PushRejection::StaleLease{}}}});
       },
       std::string(kNotAfterNonFastForward), true},
      {"a rejected push whose destination had no known remote object ID",
       [](App& a) { fail(a, pushed(a, "fork", "refs/heads/main"), kNonFastForward); }, std::string(kNoLease), true},
      {"a commit made since the rejection",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward);
         // The failed request recorded HEAD at kHead. The branch name is still main here, so the
         // changed commit alone is enough to refuse.
         test::move_head(a, {Head::Branch{"main", std::string(40, '9')}});
       },
       std::string(kHeadChanged), true},
      {"a successful fetch replaces the kept failure",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward);
         // The success takes the place of the rejection in the slot, so the key finds no failure
         // to act on and behaves as if idle.
         finish(a, SyncSuccess{fetched_origin(a), std::nullopt});
       },
       "before", false},
      {"a dialog open",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward);
         a.view.confirmation = a_dialog();
       },
       "before", false},
      {"a mutation running",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward);
         a.mutation = {MutationSlot::Running{}};
       },
       "before", false},
      {"the push picker open: the retry cannot be planned now",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward);
         // An empty picker is enough, since only its being open blocks the plan. The interactive
         // retry key differs: with this picker open it does nothing and gives no text.
         a.view.push_picker = PushDestinationPicker{};
       },
       "Synchronization retry is unavailable for the current repository state.", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = example_app(false);
    c.setup(app);
    app.view.status = c.before;
    // Copied after the setup, so the comparison below shows that a refused key does not discard
    // the failure it was asked about.
    const SyncSlot slot = app.sync;
    const Effects effects = act(app, Action{Action::ForceWithLease{}});
    EXPECT_EQ(effect_kinds(effects), c.redraws ? Names{"Redraw"} : Names{});
    EXPECT_EQ(app.view.status, c.status);
    EXPECT_EQ(app.sync, slot);
    EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
  }
}

TEST(UpdatePush, InteractiveRetryHandsTheRebuiltRequestToGit) {
  App app = sync_app({"origin"});
  const Effects fetched = act(app, Action{Action::Fetch{}});
  // With origin as the only remote, Fetch starts at once and no picker comes between.
  const SyncRequest failed = *started_sync(fetched);
  fail(app, failed, kCredentials);
  app.view.status = "before";
  const Effects effects = act(app, Action{Action::InteractiveCredentials{}});
  SyncRequest retry = failed;
  retry.operation_id = 2;
  // The effect is InteractiveSync and not StartSync, and it comes before the redraw. Apart from
  // the id, which goes from 1 to 2, the request equals the failed one.
  EXPECT_EQ(effects, (Effects{{Effect::InteractiveSync{retry}}, {Effect::Redraw{}}}));
  EXPECT_EQ(app.sync, SyncSlot{SyncSlot::Queued{retry.summary()}});
  EXPECT_EQ(app.view.status, "before");
  // The hand-off reports only its end.
  finish(app, SyncSuccess{retry, std::nullopt});
  // The slot goes straight from Queued to Succeeded, so the finish event must be accepted without
  // a report that the sync was running.
  EXPECT_TRUE(std::holds_alternative<SyncSlot::Succeeded>(app.sync.value));

  SCOPED_TRACE("a push failed on the host key is retried as the same push");
  App other = example_app(true);
  const SyncRequest push = pushed(other, "origin", "refs/heads/dev");
  fail(other, push, {GitFailureKind::SshHostVerificationRequired{}});
  const Effects retried = act(other, Action{Action::InteractiveCredentials{}});
  // Checked fatally because front() on an empty list would be undefined.
  ASSERT_EQ(retried.size(), 2u);
  const auto* handed = std::get_if<Effect::InteractiveSync>(&retried.front().value);
  ASSERT_NE(handed, nullptr);
  SyncRequest again = push;
  // This second app has its own counter: the push took 1 and the retry 2. The destination and the
  // expected ID, here those of origin's dev, carry over.
  again.operation_id = 2;
  EXPECT_EQ(handed->request, again);
}

// An idle slot, an open picker and an open dialog make the key do nothing at all; a failure that
// cannot be retried gets a text. The kept failure and the push picker must come through unchanged
// either way.
TEST(UpdatePush, InteractiveRetryRefusals) {
  struct Case {
    const char* what;
    std::function<void(App&)> setup;
    std::optional<std::string> status;  // "before" when untouched
    bool redraws;
  } cases[] = {
      {"an idle slot", [](App&) {}, "before", false},
      {"with the push picker open nothing at all happens",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kCredentials);
         // Opening the picker clears the status line, which is why the loop sets "before" only
         // after the setup has run.
         act(a, Action{Action::Push{}});
       },
       "before", false},
      {"the remote picker open",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kCredentials);
         a.view.remote_picker = RemotePicker{{"origin"}, 0};
       },
       "before", false},
      {"a dialog open",
       [](App& a) {
         fail(a, pushed(a, "origin", "refs/heads/main"), kCredentials);
         a.view.confirmation = a_dialog();
       },
       "before", false},
      {"a rejected push", [](App& a) { fail(a, pushed(a, "origin", "refs/heads/main"), kNonFastForward); },
       std::string(kNotInteractive), true},
      {"a stale first push once an upstream is configured",
       [](App& a) {
         fail(a, pushed(a, "fork", "refs/heads/main"), kCredentials);
         // The new upstream is the very destination of the failed push, and the retry is still
         // refused: that push was planned to record an upstream, which the branch now has.
         a.remotes.upstream =
             git::remote::ConfiguredUpstream{"fork", "refs/heads/main", "refs/remotes/fork/main", kForkTip, 0, 0};
       },
       std::string(kStaleFirstPush), true},
      {"a fetch whose remote was removed",
       [](App& a) {
         // With the Context pane focused on its Remotes tab, Fetch takes the selected remote at
         // once, without the remote picker.
         a.view.context_pane.tab = ContextTab::Remotes;
         a.view.focused_pane = Pane::Context;
         a.view.context_pane.selected_remote = "fork";
         // The effects are a temporary that lives until the end of this statement, so the request
         // taken from them remains valid during the call.
         fail(a, *started_sync(act(a, Action{Action::Fetch{}})), kCredentials);
         a.remotes.remotes.edit().erase(a.remotes.remotes.edit().begin());
       },
       "The failed fetch remote is no longer present; choose a current remote.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = example_app(false);
    c.setup(app);
    app.view.status = "before";
    const SyncSlot slot = app.sync;
    const auto picker = app.view.push_picker;
    const Effects effects = act(app, Action{Action::InteractiveCredentials{}});
    EXPECT_EQ(effect_kinds(effects), c.redraws ? Names{"Redraw"} : Names{});
    EXPECT_EQ(app.view.status, c.status);
    EXPECT_EQ(app.sync, slot);
    EXPECT_EQ(app.view.push_picker, picker);
  }
}

// The failed requests below are planned on example_app's state: HEAD main at kHead, generation 1.
SyncRequest planned_push(std::optional<std::string> expected, bool set_upstream = false,
                         std::string remote = "origin") {
  // Ids 9 and 10 are used for the failed requests because a new app hands out 1, so a rebuilt
  // request cannot be mistaken for a returned copy of the failed one.
  return *SyncRequest::push(9, "/repo", "/repo", 1, {Head::Branch{"main", kHead}},
                            PushTarget{std::move(remote), "refs/heads/main", std::move(expected), set_upstream});
}

// Calls the validation directly, without a failure in the slot or a key press. The guard and
// worktree checks come first, then HEAD, then the checks on the remote and upstream, so a case
// that breaks several rules shows which one is reported.
TEST(UpdatePush, RetryIsRebuiltFromTheCurrentStateOrRefusedInOrder) {
  const SyncRequest push = planned_push(kOriginMain);
  // The lease expects the same commit as the push, origin's main at kOriginMain. When that branch
  // moves to kForkTip, the push is rebuilt to expect the new commit, but the lease is refused,
  // because its agreed ID must not change unnoticed.
  const SyncRequest lease = *SyncRequest::force_with_lease(10, push);
  // Planned without a tracking ID, so the kTracking expected from the rebuild can only have come
  // from the app's current upstream.
  const SyncRequest pull = *SyncRequest::pull(9, "/repo", "/repo", 1, {Head::Branch{"main", kHead}},
                                              {"origin", "refs/heads/main", std::nullopt, std::nullopt, {}, {}});
  struct Case {
    const char* what;
    SyncRequest failed;
    std::function<void(App&)> change;
    std::optional<std::string> refusal;                      // none: rebuilt
    std::optional<std::string> expected_oid = std::nullopt;  // of the rebuilt request
  } cases[] = {
      {"an unchanged push, rebuilt with what is known now", push,
       [](App& a) { a.remotes.branches.edit().back().oid = kForkTip; }, std::nullopt, kForkTip},
      {"an unchanged force-with-lease", lease, [](App&) {}, std::nullopt, kOriginMain},
      {"an unchanged pull takes the current tracking ID", pull, [](App&) {}, std::nullopt, kTracking},
      {"the guard's text is kept", push, [](App& a) { a.view.context_pane.remotes_loading = true; },
       "Remote discovery is still running."},
      {"a silent guard", push, [](App& a) { a.mutation = {MutationSlot::Running{}}; },
       "Synchronization retry is unavailable for the current repository state."},
      {"no worktree", push,
       [](App& a) {
         a = sync_app({"origin"}, "origin", {Head::Branch{"main", kHead}}, false);
       },
       "Synchronization retry requires a current worktree."},
      {"another worktree",
       [&] {
         // The lambda runs on the spot and edits a copy, so the shared push stays intact for the
         // rows after it.
         auto r = push;
         r.worktree = "/repo/other";
         return r;
       }(),
       [](App&) {}, "The failed synchronization belongs to a different repository worktree."},
      {"another repository",
       [&] {
         auto r = push;
         r.repository = "/elsewhere";
         return r;
       }(),
       [](App&) {}, "The failed synchronization belongs to a different repository worktree."},
      {"HEAD moved, checked before the remotes", push,
       [](App& a) {
         test::move_head(a, {Head::Branch{"main", kForkTip}});
         // Without remotes the push would be refused for that as well; the HEAD text shows that
         // its check comes earlier.
         a.remotes.remotes = {};
       },
       std::string(kHeadChanged)},
      {"the pull's upstream was removed", pull, [](App& a) { a.remotes.upstream.reset(); },
       "The current branch no longer has the failed pull's configured upstream."},
      {"the pull's upstream now on another remote", pull, [](App& a) { a.remotes.upstream->remote = "fork"; },
       std::string(kTargetDiffers)},
      {"the push remote was removed", push, [](App& a) { a.remotes.remotes.edit().pop_back(); },
       "The failed push remote is no longer present."},
      {"a push without a destination ref",
       [&] {
         auto r = push;
         r.remote_ref.reset();
         return r;
       }(),
       [](App&) {}, "The failed push has no destination ref."},
      {"the lease's remote commit moved", lease, [](App& a) { a.remotes.branches.edit().back().oid = kForkTip; },
       "The expected remote object ID changed; fetch and review before reconsidering force-with-lease."},
      {"a stale first push", planned_push(std::nullopt, true, "fork"), [](App&) {}, std::string(kStaleFirstPush)},
      {"a builder refusal becomes the text", push, [](App& a) { a.remotes.branches.edit().back().oid = "zz"; },
       SyncRequestError{SyncRequestError::ExpectedOidNotHexadecimal{}}.display()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = example_app(true);
    c.change(app);
    const auto result = app.validate_sync_retry(c.failed);
    if (c.refusal) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.refusal);
      continue;
    }
    // The message after ASSERT_TRUE is evaluated only when the check fails, so error() is not
    // called on a result that holds a request.
    ASSERT_TRUE(result) << result.error();
    SyncRequest expected = c.failed;
    // Only the id and the expected ID may differ from the failed request; comparing the whole
    // request catches a rebuild that alters the destination, HEAD or upstream flag. One id is
    // used, leaving the counter at 2.
    expected.operation_id = 1;
    expected.expected_oid = c.expected_oid;
    EXPECT_EQ(*result, expected);
    EXPECT_EQ(app.next_request_id, 2u);
  }
}

}  // namespace
}  // namespace ovix::app
