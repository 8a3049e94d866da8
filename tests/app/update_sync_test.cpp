// The synchronisation guards, the choice of the remote to fetch, pull, the confirmation path and
// the job's messages, on hand-made repository contexts and remote lists (no Git runs).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "model/repository_context.hpp"
#include "support/sync_app.hpp"

namespace ovix::app {
namespace {

using git::remote::SyncKind;
using git::remote::SyncOutcome;
using git::remote::SyncProgress;
using git::remote::SyncRequest;
using git::remote::SyncSuccess;
using Head = git::repository::HeadState;
using Names = std::vector<std::string>;
using test::sync_app;

// Shown when a mutation is refused because a synchronisation holds the repository, both from
// queue_mutation directly and from a discard that is confirmed too late.
constexpr std::string_view kMutationBusy = "A repository mutation is already queued or running.";
// The counterpart for a parked synchronisation confirmed while a mutation is queued. A plain fetch
// in the same position is refused without any text, so the two paths must not be merged.
constexpr std::string_view kOperationBusy = "A repository operation is already queued or running.";

// Reduces effects to their kind names, so a comparison fixes their number and order but not their
// payload. Tests that care about the payload look at the request as well.
Names names(const Effects& effects) { return test::effect_kinds(effects); }
// Null when the effects start no synchronisation. Callers keep the Effects in a local variable for
// as long as they use the pointer.
const SyncRequest* started(const Effects& effects) { return test::started_sync(effects); }

// Goes through App::apply, so these tests cover the routing of the action too. Tests that need one
// step alone call request_fetch, select_remote or queue_mutation directly.
Effects act(App& app, Action action) { return app.apply(std::move(action)); }
Effects fetch(App& app) { return act(app, Action{Action::Fetch{}}); }
Effects pull(App& app) { return act(app, Action{Action::Pull{}}); }
// The action is named SyncFinished, but it carries Started and Progress messages as well as
// Finished ones.
Effects event(App& app, SyncTaskEvent e) { return act(app, Action{Action::SyncFinished{std::move(e)}}); }

// Repository and worktree get the same path. The default "/repo" is the worktree of the app that
// sync_app builds, so a message made from this request matches it unless a test passes another
// path or id.
SyncRequest request_of(SyncKind kind, std::uint64_t id, std::filesystem::path repository = "/repo") {
  SyncRequest request;
  request.repository = repository;
  request.worktree = repository;
  request.remote = "origin";
  request.operation_id = id;
  request.kind = kind;
  return request;
}

// Writes the slot directly instead of queueing a fetch, so no id is taken and next_request_id
// stays at 1. The last member is false for a fetch and true for a pull or push; for a fetch it
// equals the flag that the Started message brings in JobMessages.
void running(App& app, SyncKind kind, std::uint64_t id) {
  const auto request = request_of(kind, id);
  app.sync = {SyncSlot::Running{{SyncProgress::Starting{}}, request.summary(), kind != SyncKind::Fetch}};
}

// The request is a fetch in "/repo", so id and path can match the slot that `running` sets up.
// With both flags left false, the failure kind alone decides whether the app refreshes.
SyncOutcome outcome_of(std::uint64_t id, git::GitFailureKind kind, bool may_have_changed = false,
                       bool uncertain = false) {
  SyncOutcome outcome;
  outcome.request = request_of(SyncKind::Fetch, id);
  outcome.message = "failed";
  outcome.failure_kind = kind;
  outcome.local_state_may_have_changed = may_have_changed;
  outcome.outcome_uncertain = uncertain;
  return outcome;
}

// A dialog with empty texts, for tests where its presence is what counts. Its subject says
// mutation even where a push is parked: what Confirm does follows pending_confirmation.
ConfirmationDialog open_dialog() {
  using Subject = git::mutation::ConfirmationSubject;
  return ConfirmationDialog{{}, {}, {}, Subject{Subject::Mutation{}}, 0};
}

// Uses the same "/repo" as the synchronisation requests, so a refusal comes from the busy slot and
// not from a differing path.
git::mutation::MutationRequest mutation_request(std::uint64_t id) {
  git::mutation::MutationRequest request;
  request.worktree_path = "/repo";
  request.repository_path = "/repo";
  request.paths = {"a"};
  request.request_id = id;
  request.kind = git::mutation::MutationKind::DiscardTrackedChanges;
  return request;
}

// Starts from an app that passes all the guards and breaks one condition per case. Busy slots,
// open dialogs and a repository that is not ready refuse silently; loading, failed or outdated
// remote data refuse with a text. A new guard needs a case here that settles which of the two it
// is.
TEST(UpdateSync, CanSynchronizeChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(App&)> change;
    bool allowed;
    std::optional<std::string> status;  // "before" when the check leaves it alone
  } cases[] = {
      {"everything current", [](App&) {}, true, "before"},
      {"a queued mutation", [](App& a) { a.mutation = {MutationSlot::Queued{}}; }, false, "before"},
      {"a running synchronisation", [](App& a) { running(a, SyncKind::Pull, 3); }, false, "before"},
      {"a finished synchronisation does not block",
       [](App& a) { a.sync = {SyncSlot::Failed{outcome_of(1, {git::GitFailureKind::Command{}})}}; }, true, "before"},
      {"a confirmation dialog", [](App& a) { a.view.confirmation = open_dialog(); }, false, "before"},
      {"the remote picker",
       [](App& a) {
         a.view.remote_picker = RemotePicker{{"origin"}, 0};
       },
       false, "before"},
      {"the push picker", [](App& a) { a.view.push_picker = PushDestinationPicker{}; }, false, "before"},
      {"the name prompt", [](App& a) { a.view.name_prompt = NamePrompt{}; }, false, "before"},
      {"the composer", [](App& a) { a.view.composer = composer::Composer{}; }, false, "before"},
      {"refresh and discovery both running give the refresh text",
       [](App& a) {
         // Both flags are set to pin the order: the refresh is checked before the discovery. With
         // the checks swapped, the status would be the discovery text and this case would fail.
         a.repository_loading = true;
         a.view.context_pane.remotes_loading = true;
       },
       false, "Repository refresh is still running; synchronization is unavailable."},
      {"discovery running", [](App& a) { a.view.context_pane.remotes_loading = true; }, false,
       "Remote discovery is still running."},
      {"discovery failed", [](App& a) { a.view.context_pane.remotes_failure = git::LoadFailure{}; }, false,
       "Remote discovery failed for the current repository state; refresh before synchronizing."},
      {"not ready", [](App& a) { a.repository = {RepositoryContextState::Discovering{}}; }, false, "before"},
      {"no remote list", [](App& a) { a.remotes_generation.reset(); }, false,
       "Remote discovery has not succeeded for the current repository state."},
      {"a remote list of an earlier generation", [](App& a) { a.remotes_generation = model::DiscoveryGeneration{0}; },
       false, "Remote discovery has not succeeded for the current repository state."},
      {"listed for another branch", [](App& a) { a.remotes.current_branch = "topic"; }, false,
       "Remote state does not match the current branch; refresh before synchronizing."},
      {"listed while detached, HEAD on a branch", [](App& a) { a.remotes.current_branch.reset(); }, false,
       "Remote state does not match the current branch; refresh before synchronizing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app per case, since the changes below are not undone.
    App app = sync_app({"origin"});
    // A marker rather than an empty status, so that a guard which clears the status is caught as
    // well as one which overwrites it.
    app.view.status = "before";
    c.change(app);
    EXPECT_EQ(app.can_synchronize(), c.allowed);
    // can_synchronize sets the status itself, so this must be read after the call. An allowed
    // synchronisation leaves the old text in place too; clearing it is up to the caller.
    EXPECT_EQ(app.view.status, c.status);
  }
}

// An unborn HEAD still has a branch name and has to match the listed one. A detached HEAD has none
// and matches only a list that was also taken without a branch: nullopt against nullopt passes,
// nullopt against "main" does not.
TEST(UpdateSync, CanSynchronizeComparesHeadWithTheListedBranch) {
  struct Case {
    const char* what;
    Head head;
    std::optional<std::string> listed;
    bool allowed;
  } cases[] = {
      {"unborn main, listed main", {Head::Unborn{"main"}}, "main", true},
      {"unborn main, listed while detached", {Head::Unborn{"main"}}, std::nullopt, false},
      {"detached, listed while detached", {Head::Detached{std::string(40, 'c')}}, std::nullopt, true},
      {"detached, listed on main", {Head::Detached{std::string(40, 'c')}}, "main", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = sync_app({"origin"}, std::nullopt, c.head);
    // Overwrites the listed branch after the app is built, so that HEAD and the list can be made
    // to disagree.
    app.remotes.current_branch = c.listed;
    EXPECT_EQ(app.can_synchronize(), c.allowed);
  }
}

// The cases give the order of choice: the selection on a focused Remotes tab, then the upstream's
// remote, then a sole remote, and otherwise the picker. With {"fork", "origin"} and upstream
// "origin", a selected "fork" is fetched when the Context pane has focus, but "origin" when
// Changes has it.
TEST(UpdateSync, FetchChoosesTheRemote) {
  struct Case {
    const char* what;
    Names keys;
    std::optional<std::string> upstream;
    Pane focus;
    ContextTab tab;
    std::optional<std::string> selected;  // on the Remotes tab
    std::optional<std::string> fetched;   // the request's remote; none when nothing starts
    // The index is the preselected row. Focus does not matter for it: with "origin" selected on
    // the Remotes tab the picker opens at 1, and with the unlisted "gone" it falls back to 0.
    std::optional<RemotePicker> picker;
    // No value means that the "before" set below has been cleared, which request_fetch does both
    // when it starts a fetch and when it opens the picker.
    std::optional<std::string> status;
  } cases[] = {
      {"two remotes without upstream ask, the first selected",
       {"fork", "origin"},
       std::nullopt,
       Pane::Changes,
       ContextTab::Branches,
       std::nullopt,
       std::nullopt,
       RemotePicker{{"fork", "origin"}, 0},
       std::nullopt},
      {"the Remotes tab selection preselects whichever pane has focus",
       {"fork", "origin"},
       std::nullopt,
       Pane::Changes,
       ContextTab::Remotes,
       "origin",
       std::nullopt,
       RemotePicker{{"fork", "origin"}, 1},
       std::nullopt},
      {"a selection that is not listed preselects the first",
       {"fork", "origin"},
       std::nullopt,
       Pane::Context,
       ContextTab::Remotes,
       "gone",
       std::nullopt,
       RemotePicker{{"fork", "origin"}, 0},
       std::nullopt},
      {"the focused Remotes tab wins over the upstream",
       {"fork", "origin"},
       "origin",
       Pane::Context,
       ContextTab::Remotes,
       "fork",
       "fork",
       std::nullopt,
       std::nullopt},
      {"the selection counts only on a focused Remotes tab",
       {"fork", "origin"},
       "origin",
       Pane::Changes,
       ContextTab::Remotes,
       "fork",
       "origin",
       std::nullopt,
       std::nullopt},
      {"the upstream's remote",
       {"fork", "origin"},
       "origin",
       Pane::Context,
       ContextTab::Branches,
       std::nullopt,
       "origin",
       std::nullopt,
       std::nullopt},
      {"the only remote at once",
       {"origin"},
       std::nullopt,
       Pane::Changes,
       ContextTab::Branches,
       std::nullopt,
       "origin",
       std::nullopt,
       std::nullopt},
      {"no remotes",
       {},
       std::nullopt,
       Pane::Changes,
       ContextTab::Branches,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       "No Git remotes are configured."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = sync_app(c.keys, c.upstream);
    app.view.focused_pane = c.focus;
    app.view.context_pane.tab = c.tab;
    app.view.context_pane.selected_remote = c.selected;
    app.view.status = "before";
    const Effects effects = app.request_fetch();
    EXPECT_EQ(app.view.remote_picker, c.picker);
    EXPECT_EQ(app.view.status, c.status);
    const auto* request = started(effects);
    // Opening the picker or reporting that there are no remotes must leave the slot idle and the
    // id unused; an id is taken when a request is made.
    if (!c.fetched) {
      EXPECT_EQ(names(effects), Names{"Redraw"});
      EXPECT_EQ(app.sync, SyncSlot{});
      EXPECT_EQ(app.next_request_id, 1u);
      continue;
    }
    // StartSync comes before Redraw, and the comparison is sensitive to that order.
    EXPECT_EQ(names(effects), (Names{"StartSync", "Redraw"}));
    // ASSERT rather than EXPECT, because the lines below dereference the pointer. A failure here
    // ends the whole test, including the cases still to come.
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->remote, *c.fetched);
    EXPECT_EQ(request->kind, SyncKind::Fetch);
    // The request gets the value that next_request_id had, 1, and the counter moves on to 2. Job
    // messages are later matched by this id.
    EXPECT_EQ(request->operation_id, 1u);
    EXPECT_EQ(request->worktree, "/repo");
    EXPECT_EQ(request->generation, 1u);
    // The slot keeps the summary, not the request, and stays Queued until the job reports Started.
    EXPECT_EQ(app.sync, SyncSlot{SyncSlot::Queued{request->summary()}});
    EXPECT_EQ(app.next_request_id, 2u);
  }
}

// While the repository is untrusted, a synchronisation gives Git the user's upload-pack in place
// of the repository's and tells the ext transport's refusal as such; once trusted, neither.
TEST(UpdateSync, ASynchronisationCarriesWhatTheRepositoryHoldsBack) {
  // With this setting Git refuses the ext transport. It enters the context in the untrusted pass
  // alone, and the request shows it as ext_held_back.
  const std::vector<git::ConfigOverride> sync_overrides{{"protocol.ext.allow", "never"}};
  for (const bool untrusted : {true, false}) {
    SCOPED_TRACE(untrusted);
    App app = sync_app({"origin"}, "origin");
    if (untrusted) {
      // Points into app.repository, which is replaced a few lines below. The new context is built
      // from it before the assignment takes effect; the pointer must not be used afterwards.
      const auto* context = app.repository.ready();
      git::repository::HeldBack held;
      held.fsmonitor = "/x/hook";
      held.overrides = {{"core.fsmonitor", "false"}};
      held.sync_overrides = sync_overrides;
      // The key names the remote that is fetched, "origin", and its value is what the request has
      // to carry as upload_pack.
      held.transport_commands = {{"remote.origin.uploadpack", "/mine"}};
      app.repository = {RepositoryContextState::Ready{
          model::build_context(context->repository_path, context->discovery, context->generation, {}, held)}};
    }
    const Effects fetched = fetch(app);
    const auto* request = started(fetched);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->ext_held_back, untrusted);
    EXPECT_EQ(request->upload_pack, untrusted ? std::optional<std::string>("/mine") : std::nullopt);
  }
}

TEST(UpdateSync, RemotePickerActivation) {
  {
    SCOPED_TRACE("the chosen remote is fetched and the picker closes");
    App app = sync_app({"fork", "origin"});
    // Two remotes and no upstream, so this opens the picker at "fork" instead of starting
    // anything.
    fetch(app);
    // Moves the selection away from the preselected "fork", so a fetch of "origin" proves that the
    // choice was used.
    act(app, Action{Action::ChooseRemote{"origin"}});
    const Effects effects = act(app, Action{Action::Activate{}});
    ASSERT_NE(started(effects), nullptr);
    EXPECT_EQ(started(effects)->remote, "origin");
    EXPECT_FALSE(app.view.remote_picker);
  }
  {
    SCOPED_TRACE("a remote that vanished meanwhile");
    App app = sync_app({"fork", "origin"});
    fetch(app);
    // Removes "fork", the row the picker has selected. The picker keeps the names it was opened
    // with, so activation has to look the name up again in the current list.
    app.remotes.remotes.edit().erase(app.remotes.remotes.edit().begin());
    EXPECT_EQ(names(act(app, Action{Action::Activate{}})), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "The selected remote is no longer available.");
    EXPECT_FALSE(app.view.remote_picker);
    EXPECT_EQ(app.sync, SyncSlot{});
  }
  {
    SCOPED_TRACE("an index past the names");
    App app = sync_app({"fork", "origin"});
    // Index 4 in a list of one name. select_remote has to check the range before it reads the
    // name, and treats this like a remote that has gone.
    app.view.remote_picker = RemotePicker{{"fork"}, 4};
    EXPECT_EQ(names(app.select_remote()), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "The selected remote is no longer available.");
  }
  {
    SCOPED_TRACE("the guards refuse after the picker is taken out");
    App app = sync_app({"fork", "origin"});
    app.view.remote_picker = RemotePicker{{"fork", "origin"}, 0};
    // Set after the picker is in place, since a fetch would not have opened it during discovery.
    // The picker closes although the guard refuses, so the user is left with the reason and not
    // with a stale list.
    app.view.context_pane.remotes_loading = true;
    EXPECT_EQ(names(app.select_remote()), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "Remote discovery is still running.");
    EXPECT_FALSE(app.view.remote_picker);
  }
  {
    SCOPED_TRACE("no picker open");
    App app = sync_app({"fork", "origin"});
    // Not even a Redraw: without a picker the call changes nothing.
    EXPECT_TRUE(app.select_remote().empty());
  }
}

// Pull takes remote, ref and expected id from the upstream and has no picker to fall back on. The
// blocks after the first go through the refusals, which differ in whether an id has been used up.
TEST(UpdateSync, Pull) {
  {
    SCOPED_TRACE("the upstream is pulled");
    App app = sync_app({"fork", "origin"}, "origin");
    const Effects effects = pull(app);
    ASSERT_NE(started(effects), nullptr);
    const auto& request = *started(effects);
    EXPECT_EQ(request.kind, SyncKind::Pull);
    EXPECT_EQ(request.remote, "origin");
    EXPECT_EQ(request.remote_ref, "refs/heads/main");
    EXPECT_EQ(request.expected_oid, std::string(40, 'b'));
    EXPECT_EQ(request.branch, "main");
  }
  {
    SCOPED_TRACE("no upstream: nothing is built and no id taken");
    App app = sync_app({"origin"});
    EXPECT_EQ(names(pull(app)), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "Pull requires a configured upstream; ovix will not guess a remote or branch.");
    // The upstream is checked before an id is taken, even though a sole remote exists that a fetch
    // would have used.
    EXPECT_EQ(app.next_request_id, 1u);
    EXPECT_EQ(app.sync, SyncSlot{});
  }
  {
    SCOPED_TRACE("a builder refusal is shown and its id stays taken");
    // A detached HEAD passes the guards here and is turned down by the request builder. The id is
    // taken before the builder runs, so the counter stands at 2 although nothing was started.
    App app = sync_app({"origin"}, "origin", {Head::Detached{std::string(40, 'c')}});
    EXPECT_EQ(names(pull(app)), Names{"Redraw"});
    // Compares with the error's own text, so a change of wording there needs no change here.
    EXPECT_EQ(app.view.status, git::remote::SyncRequestError{git::remote::SyncRequestError::DetachedHead{}}.display());
    EXPECT_EQ(app.next_request_id, 2u);
    EXPECT_EQ(app.sync, SyncSlot{});
  }
  {
    SCOPED_TRACE("a ready context without a worktree");
    // The last argument leaves the context without a worktree. Pull and fetch are both refused
    // before an id is taken, so the counter is still 1 after the two attempts.
    App app = sync_app({"origin"}, "origin", {Head::Branch{"main", std::string(40, 'a')}}, false);
    EXPECT_EQ(names(pull(app)), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "Synchronization requires a worktree.");
    EXPECT_EQ(names(fetch(app)), Names{"Redraw"});
    EXPECT_EQ(app.next_request_id, 1u);
  }
}

// Synchronisations and mutations exclude each other, and the way in decides how a refusal is told:
// Fetch and Pull stay silent, while queue_mutation and Confirm set a text. A finished result, good
// or bad, blocks neither.
TEST(UpdateSync, OneRepositoryOperationAtATime) {
  {
    SCOPED_TRACE("a second command while one runs only redraws");
    App app = sync_app({"origin"}, "origin");
    running(app, SyncKind::Fetch, 7);
    app.view.status = "before";
    EXPECT_EQ(names(fetch(app)), Names{"Redraw"});
    EXPECT_EQ(names(pull(app)), Names{"Redraw"});
    EXPECT_EQ(app.view.status, "before");
    EXPECT_EQ(app.next_request_id, 1u);
  }
  {
    SCOPED_TRACE("a mutation while a fetch runs gets the mutation text");
    App app = sync_app({"origin"});
    running(app, SyncKind::Fetch, 7);
    EXPECT_EQ(names(app.queue_mutation(mutation_request(1))), Names{"Redraw"});
    EXPECT_EQ(app.view.status, kMutationBusy);
    EXPECT_EQ(app.mutation, MutationSlot{});
  }
  {
    SCOPED_TRACE("a fetch drops a change's success, which would come back after it; a failure stays");
    for (const bool failed : {false, true}) {
      App app = sync_app({"origin"});
      app.mutation = failed ? MutationSlot{MutationSlot::Failed{}} : MutationSlot{MutationSlot::Succeeded{}};
      EXPECT_EQ(names(fetch(app)), (Names{"StartSync", "Redraw"}));
      // The two checks together show that a success becomes Idle and a failure is left as it was;
      // each pass of the loop proves one of them.
      EXPECT_EQ(std::holds_alternative<MutationSlot::Failed>(app.mutation.value), failed);
      EXPECT_EQ(std::holds_alternative<MutationSlot::Idle>(app.mutation.value), !failed);
    }
  }
  {
    SCOPED_TRACE("a fetch while a mutation runs is silent");
    App app = sync_app({"origin"});
    app.mutation = {MutationSlot::Running{}};
    EXPECT_EQ(names(fetch(app)), Names{"Redraw"});
    EXPECT_EQ(app.view.status, std::nullopt);
  }
  {
    SCOPED_TRACE("a discard parked before a fetch was queued is refused once confirmed");
    App app = sync_app({"origin"});
    // Parks the request in pending_confirmation and opens its dialog. The dialog has to be closed
    // by hand next, because an open one would stop the fetch.
    app.open_mutation_confirmation(mutation_request(5));
    app.view.confirmation.reset();  // the fetch below starts beside the parked request
    fetch(app);
    app.view.confirmation = open_dialog();
    // The busy check is made again at the moment of confirmation, since the repository may have
    // become busy after the dialog opened. The parked request is dropped rather than kept for
    // later, so the user has to ask again.
    EXPECT_EQ(names(act(app, Action{Action::Confirm{}})), Names{"Redraw"});
    EXPECT_EQ(app.view.status, kMutationBusy);
    EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
    EXPECT_EQ(app.mutation, MutationSlot{});
  }
  {
    SCOPED_TRACE("a parked push confirmed while a mutation runs gets the operation text");
    App app = sync_app({"origin"});
    // Parks the push directly, without going through the push picker.
    app.pending_confirmation = {PendingConfirmation::Sync{request_of(SyncKind::ForceWithLease, 4)}};
    app.view.confirmation = open_dialog();
    app.mutation = {MutationSlot::Queued{}};
    EXPECT_EQ(names(act(app, Action{Action::Confirm{}})), Names{"Redraw"});
    EXPECT_EQ(app.view.status, kOperationBusy);
    EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
    EXPECT_FALSE(app.view.confirmation);
    EXPECT_EQ(app.sync, SyncSlot{});
  }
  {
    SCOPED_TRACE("a parked push confirmed replaces a failed result and closes the pickers");
    App app = sync_app({"origin"});
    app.sync = {SyncSlot::Failed{outcome_of(2, {git::GitFailureKind::Command{}})}};
    app.pending_confirmation = {PendingConfirmation::Sync{request_of(SyncKind::ForceWithLease, 4)}};
    app.view.confirmation = open_dialog();
    // Either picker would make can_synchronize refuse. The confirmed push starts all the same and
    // closes both, so the confirmation path does not depend on that guard.
    app.view.remote_picker = RemotePicker{{"origin"}, 0};
    app.view.push_picker = PushDestinationPicker{};
    app.view.status = "before";
    const Effects effects = act(app, Action{Action::Confirm{}});
    EXPECT_EQ(names(effects), (Names{"StartSync", "Redraw"}));
    // The failed result with id 2 gives way to the queued push with id 4.
    EXPECT_EQ(app.sync, SyncSlot{SyncSlot::Queued{request_of(SyncKind::ForceWithLease, 4).summary()}});
    EXPECT_EQ(app.view.status, std::nullopt);
    EXPECT_FALSE(app.view.remote_picker);
    EXPECT_FALSE(app.view.push_picker);
  }
}

// A message counts only if its repository and id match the slot and the slot is in a fitting
// state; otherwise it yields no effects, not even a Redraw. Finished is accepted from Queued as
// well as Running, Progress from Running alone. StaleRequest and InvalidData refresh on their own,
// whereas Command needs one of the two flags.
TEST(UpdateSync, JobMessages) {
  using E = SyncTaskEvent;
  using K = git::GitFailureKind;
  // `queued` and `fetching` both hold id 7 in "/repo", so the messages with id 6, "/other" or
  // "/repo/sub" must be ignored.
  const auto queued = [](App& a) { a.sync = {SyncSlot::Queued{request_of(SyncKind::Fetch, 7).summary()}}; };
  const auto fetching = [](App& a) { running(a, SyncKind::Fetch, 7); };
  const auto idle = [](App&) {};
  // 450 of 1000 objects, which is the 45 percent in the last field. It differs from the Starting
  // progress set by `running`, so an ignored message can be told from an applied one.
  const SyncProgress receiving{SyncProgress::Reported{{450, 1000, "Receiving objects", 45}}};
  // The running diff is cancelled before the repository is discovered again. Expected after a
  // success and after a failure that leaves the local state in doubt.
  const Names refresh{"CancelDiff", "DiscoverRepository", "Redraw"};
  struct Case {
    const char* what;
    std::function<void(App&)> before;
    SyncTaskEvent message;
    Names effects;
    // A predicate instead of an expected slot, because some cases compare the full value while
    // others need only the state.
    std::function<bool(const SyncSlot&)> slot;
  } cases[] = {
      {"Started moves a queued fetch to Running",
       queued,
       {E::Started{request_of(SyncKind::Fetch, 7), false}},
       {"Redraw"},
       [](const SyncSlot& s) {
         // Compares the full slot: progress begins at Starting, the summary is carried over from
         // Queued, and the flag comes from the message.
         return s == SyncSlot{SyncSlot::Running{
                         {SyncProgress::Starting{}}, request_of(SyncKind::Fetch, 7).summary(), false}};
       }},
      {"Started of another repository",
       queued,
       {E::Started{request_of(SyncKind::Fetch, 7, "/other"), false}},
       {},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Queued>(s.value); }},
      {"Started with another id",
       queued,
       {E::Started{request_of(SyncKind::Fetch, 6), false}},
       {},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Queued>(s.value); }},
      {"Started while idle",
       idle,
       {E::Started{request_of(SyncKind::Fetch, 7), false}},
       {},
       [](const SyncSlot& s) { return s == SyncSlot{}; }},
      {"Progress of the running fetch",
       fetching,
       {E::Progress{receiving, "/repo", 7}},
       {"Redraw"},
       [&](const SyncSlot& s) { return std::get<SyncSlot::Running>(s.value).progress == receiving; }},
      {"Progress with an earlier id",
       fetching,
       {E::Progress{receiving, "/repo", 6}},
       {},
       [](const SyncSlot& s) { return std::get<SyncSlot::Running>(s.value).progress == SyncProgress{}; }},
      {"Progress of another path",
       fetching,
       {E::Progress{receiving, "/repo/sub", 7}},
       {},
       [](const SyncSlot& s) { return std::get<SyncSlot::Running>(s.value).progress == SyncProgress{}; }},
      {"Progress before Started",
       queued,
       {E::Progress{receiving, "/repo", 7}},
       {},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Queued>(s.value); }},
      {"Progress while idle",
       idle,
       {E::Progress{receiving, "/repo", 7}},
       {},
       [](const SyncSlot& s) { return s == SyncSlot{}; }},
      {"a success refreshes",
       fetching,
       {E::Finished{SyncSuccess{request_of(SyncKind::Fetch, 7), {}}}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Succeeded>(s.value); }},
      {"a success straight from Queued",
       queued,
       {E::Finished{SyncSuccess{request_of(SyncKind::Fetch, 7), {}}}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Succeeded>(s.value); }},
      {"a success with an earlier id",
       fetching,
       {E::Finished{SyncSuccess{request_of(SyncKind::Fetch, 6), {}}}},
       {},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Running>(s.value); }},
      {"a success while idle",
       idle,
       {E::Finished{SyncSuccess{request_of(SyncKind::Fetch, 7), {}}}},
       {},
       [](const SyncSlot& s) { return s == SyncSlot{}; }},
      {"a plain Command failure only redraws",
       fetching,
       {E::Finished{outcome_of(7, {K::Command{}})}},
       {"Redraw"},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"a cancelled fetch only redraws",
       fetching,
       {E::Finished{outcome_of(7, {K::Cancelled{}})}},
       {"Redraw"},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"local state may have changed",
       fetching,
       {E::Finished{outcome_of(7, {K::Command{}}, true)}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"an uncertain outcome",
       fetching,
       {E::Finished{outcome_of(7, {K::Command{}}, false, true)}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"a stale request",
       fetching,
       {E::Finished{outcome_of(7, {K::StaleRequest{}})}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"invalid data",
       fetching,
       {E::Finished{outcome_of(7, {K::InvalidData{}})}},
       refresh,
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Failed>(s.value); }},
      {"a failure with an earlier id",
       fetching,
       {E::Finished{outcome_of(6, {K::StaleRequest{}})}},
       {},
       [](const SyncSlot& s) { return std::holds_alternative<SyncSlot::Running>(s.value); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = sync_app({"origin"});
    // A marker that shows whether the scroll position was reset.
    app.view.failure_scroll = 5;
    c.before(app);
    EXPECT_EQ(names(event(app, c.message)), c.effects);
    EXPECT_TRUE(c.slot(app.sync));
    const bool failed = std::holds_alternative<SyncSlot::Failed>(app.sync.value);
    // A new failure is shown from its top, so the offset goes from 5 to 0 when the slot becomes
    // Failed. Successes, progress and ignored messages leave it at 5.
    EXPECT_EQ(app.view.failure_scroll, failed ? 0 : 5);
  }
}

TEST(UpdateSync, EscapeCancelsOnlyARunningFetch) {
  {
    App app = sync_app({"origin"});
    running(app, SyncKind::Fetch, 7);
    const Effects effects = act(app, Action{Action::Escape{}});
    // Compares full effects, not just names: the cancellation must carry the path and the id 7 of
    // the running fetch.
    EXPECT_EQ(effects, (Effects{{Effect::CancelFetch{"/repo", 7}}, {Effect::Redraw{}}}));
    EXPECT_EQ(app.view.status, "Fetch cancellation requested.");
    // Escape only asks. The slot stays Running, and so keeps blocking other operations, until the
    // job itself answers.
    EXPECT_TRUE(std::holds_alternative<SyncSlot::Running>(app.sync.value));
    // The job's answer is newer than the request: it takes the status row.
    event(app, {SyncTaskEvent::Finished{outcome_of(7, {git::GitFailureKind::Cancelled{}})}});
    // The Cancelled outcome clears the request's text and puts the slot in Failed, where the
    // result is kept.
    EXPECT_EQ(app.view.status, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<SyncSlot::Failed>(app.sync.value));
  }
  for (const auto& [what, change] : std::vector<std::pair<std::string, std::function<void(App&)>>>{
           {"a running pull", [](App& a) { running(a, SyncKind::Pull, 7); }},
           {"a running push", [](App& a) { running(a, SyncKind::Push, 7); }},
           {"a queued fetch", [](App& a) { a.sync = {SyncSlot::Queued{request_of(SyncKind::Fetch, 7).summary()}}; }},
       }) {
    SCOPED_TRACE(what);
    App app = sync_app({"origin"});
    change(app);
    // A copy taken after the change, to show that Escape leaves the slot as it was.
    const SyncSlot before = app.sync;
    // Rules out the cancellation alone. Escape may still have other effects here, so the full list
    // is left open.
    for (const auto& effect : act(app, Action{Action::Escape{}})) {
      EXPECT_FALSE(std::holds_alternative<Effect::CancelFetch>(effect.value));
    }
    EXPECT_EQ(app.sync, before);
    // Holds for any other text and for no status at all.
    EXPECT_NE(app.view.status, "Fetch cancellation requested.");
  }
}

}  // namespace
}  // namespace ovix::app
