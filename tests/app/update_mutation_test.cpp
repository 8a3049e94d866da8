// The mutation slot, the guard, confirmations and the task's events, and the paths the stage and
// discard commands of the Changes pane choose, on hand-made status maps (no Git runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/mutation_selection.hpp"
#include "app_script/action_text.hpp"
#include "model/repository_context.hpp"
#include "ui/status_row.hpp"

namespace ovix::app {
namespace {

using git::mutation::MutationFailureClass;
using git::mutation::MutationKind;
using git::mutation::MutationOutcome;
using git::mutation::MutationRequest;
using git::mutation::MutationSuccess;
using git::mutation::MutationTaskEvent;
using git::status::ChangeCode;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;
using Names = std::vector<std::string>;
using Paths = std::vector<std::filesystem::path>;

// The guard's text is spelled out here, so a change of its wording in the application fails these
// tests until this copy follows.
constexpr std::string_view kBusy = "A repository mutation is already queued or running.";

// One status line as `git status` shows it: "XY", the path, and the source of a rename. "??" is
// an untracked path, a "U" on either side a conflict.
struct Line {
  // The constructor lets the tables leave out the rename source: {".M", "a"} and {"R.", "b", "a"}
  // are both complete lines.
  Line(std::string xy_, std::string path_, std::string from_ = "")
      : xy(std::move(xy_)), path(std::move(path_)), from(std::move(from_)) {}
  std::string xy;
  std::string path;
  std::string from;
};

// A '.' means that this side is unchanged and gives no code, as does any letter not listed. The
// '?' and 'U' forms never get here, because status_of handles them first.
std::optional<ChangeCode> code(char c) {
  switch (c) {
    case 'A': return ChangeCode::Added;
    case 'M': return ChangeCode::Modified;
    case 'D': return ChangeCode::Deleted;
    case 'R': return ChangeCode::Renamed;
    case 'C': return ChangeCode::Copied;
    case 'T': return ChangeCode::TypeChanged;
    default: return std::nullopt;
  }
}

// Builds the map the application would otherwise get from Git. Entries are keyed by path, so the
// order of the lines does not matter, and of two lines with the same path the first one stays.
git::status::StatusMap status_of(const std::vector<Line>& lines) {
  git::status::StatusMap map;
  for (const auto& line : lines) {
    git::status::StatusEntry entry;
    // An untracked file has a working tree code but no index code, which is what sets it apart
    // from a file added to the index.
    if (line.xy == "??") {
      entry.worktree_code = ChangeCode::Added;
    } else if (line.xy.find('U') != std::string::npos) {
      // A 'U' on either side gives the same both-modified conflict, whatever the other letter is.
      // This branch must come before the letters are read singly, since code() knows no 'U' and
      // would report an unchanged side.
      entry.conflict = git::status::ConflictKind::BothModified;
      entry.index_code = ChangeCode::Unmerged;
      entry.worktree_code = ChangeCode::Unmerged;
      entry.index_mode = entry.worktree_mode = 0100644;
    } else {
      // The first letter is the index side and the second the working tree side. "RM" with a
      // source thus gives a rename in the index, an edit on top of it, and the old path in
      // original_path.
      entry.index_code = code(line.xy[0]);
      entry.worktree_code = code(line.xy[1]);
      entry.index_mode = entry.worktree_mode = 0100644;
      if (!line.from.empty()) entry.original_path = git::RepoPath(line.from);
    }
    map.emplace(git::RepoPath(line.path), std::move(entry));
  }
  return map;
}

// Puts an App into the Ready state without a load: branch main at a made-up commit id, generation
// 1, and the given status. The Changes pane has the focus and the request ids start at 1, which
// several tests rely on.
App ready_app(const std::vector<Line>& lines) {
  App app("/repo", {});
  git::repository::RepositoryDiscovery discovery;
  discovery.worktree_root = "/repo";
  discovery.git_dir = "/repo/.git";
  discovery.head = {git::repository::HeadState::Branch{"main", std::string(40, 'a')}};
  app.repository = {RepositoryContextState::Ready{
      model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, status_of(lines))}};
  // The repository was assigned directly and not through apply, so what the app remembers about it
  // has to be refreshed by hand, and only after the assignment.
  app.refresh_memo();
  return app;
}

TreeRow file(std::string path) { return {RowKind::File, git::RepoPath(path)}; }
TreeRow folder(std::string path) { return {RowKind::Folder, git::RepoPath(path)}; }

// The cursor alone for one target, the multi-selection for more.
void select(App& app, const std::vector<TreeRow>& targets) {
  auto& pane = app.view.changes_pane;
  // The cursor goes to the first target even when several are given. With no target it is cleared.
  pane.cursor = targets.empty() ? std::nullopt : std::optional<TreeRow>(targets.front());
  // A single target does not clear an earlier multi-selection, so a test that selects again on the
  // same app must not have made one before.
  if (targets.size() > 1) pane.selection.selected = {targets.begin(), targets.end()};
}

// Cuts the description of each effect at its first parenthesis, so the tests compare kinds and
// order without the arguments. An effect described without a parenthesis, such as Redraw, keeps
// its whole text because find gives npos.
Names names(const Effects& effects) {
  Names out;
  for (const auto& effect : effects) {
    const auto line = describe(effect);
    out.push_back(line.substr(0, line.find('(')));
  }
  return out;
}

// The pointer leads into the given effects, so the caller has to keep them in a variable while
// using it. It is null when no mutation was started, and the tests check that before reading the
// request.
const MutationRequest* run_request(const Effects& effects) {
  for (const auto& effect : effects) {
    if (const auto* run = std::get_if<Effect::RunMutation>(&effect.value)) return &run->request;
  }
  return nullptr;
}

// This is only the visible half of a confirmation. Nothing is parked in pending_confirmation, so
// confirming such a dialog has no request to run.
ConfirmationDialog open_dialog() {
  using Subject = git::mutation::ConfirmationSubject;
  return ConfirmationDialog{{}, {}, {}, Subject{Subject::Mutation{}}, 0};
}

Effects stage(App& app) { return app.apply(Action{Action::Stage{}}); }
// The discard command; a path discard's identity read is answered at once with `identity`.
Effects discard(App& app, git::identity::IndexIdentity identity = {}) {
  // Only a lone ReadPathIdentity is answered. A refusal or a silent decline comes back as it is,
  // and otherwise the caller gets the effects of the answer and never sees the read. Tests of the
  // read itself therefore apply Discard directly.
  auto effects = app.apply(Action{Action::Discard{}});
  const auto* read = effects.size() == 1 ? std::get_if<Effect::ReadPathIdentity>(&effects.front().value) : nullptr;
  if (read == nullptr) return effects;
  // The answer repeats the worktree and the id of the read, because an answer that differs in
  // either one is dropped.
  return app.apply(Action{Action::PathIdentityRead{read->worktree, std::move(identity), read->request_id}});
}
Effects confirm(App& app) { return app.apply(Action{Action::Confirm{}}); }
Effects event(App& app, MutationTaskEvent e) { return app.apply(Action{Action::MutationFinished{std::move(e)}}); }

// Fills a request by hand, past the builder and its path checks, for tests that only need
// something for the slot or an event to carry. It names the one path "a", which shows up as the
// count in summaries.
MutationRequest request_for(std::filesystem::path worktree, std::uint64_t id, MutationKind kind) {
  MutationRequest request;
  request.worktree_path = worktree;
  request.repository_path = worktree;
  request.paths = {"a"};
  request.request_id = id;
  request.kind = kind;
  return request;
}

// Stage is a toggle: it unstages only when nothing covered has a change left in the working tree,
// and otherwise stages everything covered. "MM" still has an edit to stage, so it stages. Under
// src, ".M" and "M." together stage both files, while the file top lies outside the folder and is
// left out.
TEST(UpdateMutation, StageChoosesKindAndPaths) {
  // The paths are compared as a list, so their order counts too. Unstaging the rename from a to b
  // expects {"a", "b"}, since taking back only one side would leave half of the rename in the
  // index.
  struct Case {
    const char* what;
    std::vector<Line> status;
    std::vector<TreeRow> targets;
    MutationKind kind;
    Paths paths;
  } cases[] = {
      {"fully staged file unstages", {{"M.", "a"}}, {file("a")}, MutationKind::UnstagePaths, {"a"}},
      {"staged and modified again stages", {{"MM", "a"}}, {file("a")}, MutationKind::StagePaths, {"a"}},
      {"a folder of unstaged and staged files stages both",
       {{".M", "src/a"}, {"M.", "src/b"}, {"M.", "top"}},
       {folder("src")},
       MutationKind::StagePaths,
       {"src/a", "src/b"}},
      {"a folder covers by components: src2/a is not below src",
       {{"M.", "src/a"}, {".M", "src2/a"}},
       {folder("src")},
       MutationKind::UnstagePaths,
       {"src/a"}},
      {"unstaging a rename takes both sides", {{"R.", "b", "a"}}, {file("b")}, MutationKind::UnstagePaths, {"a", "b"}},
      {"staging a renamed and edited file takes only the new path",
       {{"RM", "b", "a"}},
       {file("b")},
       MutationKind::StagePaths,
       {"b"}},
      {"an untracked file stages", {{"??", "u"}}, {file("u")}, MutationKind::StagePaths, {"u"}},
      {"a conflicted file stages", {{"UU", "c"}}, {file("c")}, MutationKind::StagePaths, {"c"}},
      {"one modified row makes the whole selection stage, staged rows included",
       {{"M.", "a"}, {".M", "b"}, {"M.", "c"}},
       {file("a"), file("b")},
       MutationKind::StagePaths,
       {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ready_app(c.status);
    select(app, c.targets);
    // A start value other than the default shows that the request takes the current id, 7, and
    // that the counter then moves on to 8.
    app.next_request_id = 7;
    // The old text and the two visual flags are set so that the checks after the stage can see
    // them being cleared.
    app.view.status = "old";
    app.view.changes_pane.selection.visual = true;
    app.view.preview_pane.visual = true;
    // The effects are kept in a variable because request points into them until the end of the
    // case.
    const auto effects = stage(app);
    EXPECT_EQ(names(effects), (Names{"RunMutation", "Redraw"}));
    const auto* request = run_request(effects);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->kind, c.kind);
    EXPECT_EQ(request->paths, c.paths);
    EXPECT_EQ(request->request_id, 7u);
    EXPECT_EQ(request->worktree_path, "/repo");
    EXPECT_EQ(request->repository_path, "/repo");
    EXPECT_EQ(app.next_request_id, 8u);
    const auto* queued = std::get_if<MutationSlot::Queued>(&app.mutation.value);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->summary, git::mutation::mutation_request_summary(*request));
    // Accepted: the status line is cleared and both visual modes are off; the selections stay.
    EXPECT_EQ(app.view.status, std::nullopt);
    EXPECT_FALSE(app.view.changes_pane.selection.visual);
    EXPECT_FALSE(app.view.preview_pane.visual);
    // One target was set as the cursor alone, so the multi-selection is still empty. With two
    // targets both stay selected until the mutation succeeds.
    EXPECT_EQ(app.view.changes_pane.selection.selected.size(), c.targets.size() > 1 ? c.targets.size() : 0u);
  }
}

TEST(UpdateMutation, StageDeclinesAndRefuses) {
  // The expected status tells two kinds of refusal apart. The busy guard writes its text and
  // redraws, while the other cases have no effects and leave "old" in place.
  struct Case {
    const char* what;
    std::function<void(App&)> set_up;
    Names effects;
    std::optional<std::string> status;
  } cases[] = {
      {"a fetch running: the guard's text even with an idle mutation slot",
       [](App& a) { a.sync = {SyncSlot::Running{}}; }, {"Redraw"}, std::string(kBusy)},
      {"a synchronisation queued", [](App& a) { a.sync = {SyncSlot::Queued{}}; }, {"Redraw"}, std::string(kBusy)},
      {"a mutation running", [](App& a) { a.mutation = {MutationSlot::Running{}}; }, {"Redraw"}, std::string(kBusy)},
      {"a failure shown: nothing", [](App& a) { a.mutation = {MutationSlot::Failed{}}; }, {}, "old"},
      {"History focused", [](App& a) { a.view.focused_pane = Pane::History; }, {}, "old"},
      {"Context focused", [](App& a) { a.view.focused_pane = Pane::Context; }, {}, "old"},
      {"not ready", [](App& a) { a.repository = {RepositoryContextState::Discovering{}}; }, {}, "old"},
      {"no cursor and no selection", [](App& a) { a.view.changes_pane.cursor.reset(); }, {}, "old"},
      {"the target covers no entry", [](App& a) { a.view.changes_pane.cursor = file("gone"); }, {}, "old"},
      {"the Preview without a prepared diff", [](App& a) { a.view.focused_pane = Pane::Preview; }, {}, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without set_up this app would stage the file a, so whatever stops the command comes from the
    // one thing the case changes.
    App app = ready_app({{".M", "a"}});
    select(app, {file("a")});
    app.view.status = "old";
    // This runs after select because some cases replace or clear the cursor that select has just
    // set.
    c.set_up(app);
    const auto mutation_before = app.mutation;
    EXPECT_EQ(names(stage(app)), c.effects);
    EXPECT_EQ(app.view.status, c.status);
    // A refusal must not touch the slot: a running mutation has to go on, and a shown failure must
    // keep its result.
    EXPECT_EQ(app.mutation, mutation_before);
    // The id is still the first one, so none of these refusals got as far as building a request.
    EXPECT_EQ(app.next_request_id, 1u);
  }
}

TEST(UpdateMutation, RequestIdsSkipZeroAndStayTakenOnRefusal) {
  // A path the builder refuses: the id taken for it is not given again.
  App app = ready_app({{".M", "../outside"}, {".M", "a"}, {".M", "b"}});
  // The largest 64-bit value is given to the refused request. Adding one wraps to 0, which is
  // skipped, so the next id is 1.
  app.next_request_id = std::numeric_limits<std::uint64_t>::max();
  select(app, {file("../outside")});
  EXPECT_EQ(names(stage(app)), Names{"Redraw"});
  EXPECT_EQ(app.view.status, "mutation path is not a safe repository-relative path: '../outside'");
  // The builder's refusal reaches the status line only. Nothing was queued, so the slot stays free
  // for the next command.
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Idle>(app.mutation.value));
  EXPECT_EQ(app.next_request_id, 1u);  // wrapped past 0

  select(app, {file("a")});
  const auto effects = stage(app);
  const auto* first = run_request(effects);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->request_id, 1u);
  // Refused by the busy guard: the builder never ran, no id is taken.
  EXPECT_EQ(names(stage(app)), Names{"Redraw"});
  EXPECT_EQ(app.view.status, std::string(kBusy));
  // The accepted request for a took id 1. The counter would be at 3 if the refused second press
  // had taken one as well.
  EXPECT_EQ(app.next_request_id, 2u);
}

// A discard cannot mix its two actions, restoring tracked files and deleting untracked ones, so a
// folder holding both is refused, as is a target with a conflict. Among tracked files those
// without a working tree change drop out: of "M." a, ".M" b and ".D" c only b and c remain.
TEST(UpdateMutation, DiscardChoosesOrRefuses) {
  // A case expects either a status_line, when the discard is refused, or a parked kind with its
  // paths, when a confirmation opens. The two never appear together in the table.
  struct Case {
    const char* what;
    std::vector<Line> status;
    std::vector<TreeRow> targets;
    std::optional<std::string> status_line;
    std::optional<MutationKind> parked;
    Paths paths;
  } cases[] = {
      {"a conflict", {{"UU", "c"}, {".M", "d"}}, {file("c"), file("d")}, std::string(kDiscardConflicted), {}, {}},
      {"tracked and untracked mixed",
       {{"??", "dir/new"}, {".M", "dir/old"}},
       {folder("dir")},
       std::string(kDiscardMixed),
       {},
       {}},
      {"a folder of untracked files", {{"??", "dir/x"}, {"??", "dir/y"}, {".M", "z"}}, {folder("dir")}, {},
       MutationKind::DeleteUntrackedPaths, {"dir/x", "dir/y"}},
      {"tracked files: only those changed in the working tree",
       {{"M.", "a"}, {".M", "b"}, {".D", "c"}},
       {file("a"), file("b"), file("c")},
       {},
       MutationKind::DiscardTrackedChanges,
       {"b", "c"}},
      {"an edited rename restores only the new path", {{"RM", "b", "a"}}, {file("b")}, {},
       MutationKind::DiscardTrackedChanges, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ready_app(c.status);
    select(app, c.targets);
    const auto effects = discard(app);
    // A refusal and an opened dialog both give a single Redraw, so the checks that follow have to
    // tell them apart.
    EXPECT_EQ(names(effects), Names{"Redraw"});
    EXPECT_EQ(app.view.status, c.status_line);
    // Asking for a confirmation does not take the slot. It is filled only once the parked request
    // is confirmed and passes the guard.
    EXPECT_TRUE(std::holds_alternative<MutationSlot::Idle>(app.mutation.value));
    if (!c.parked) {
      EXPECT_FALSE(app.view.confirmation.has_value());
      // A refused discard must leave nothing parked, or a later Confirm would run a request that
      // no dialog had shown.
      EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
      continue;
    }
    ASSERT_TRUE(app.view.confirmation.has_value());
    EXPECT_EQ(app.view.confirmation->paths, c.paths);
    // The subjects are compared through their descriptions. The operation given here is only a
    // filler argument, as neither discard kind concerns a merge or another operation in progress.
    EXPECT_EQ(git::mutation::describe_mutation(app.view.confirmation->subject),
              git::mutation::describe_mutation(*c.parked, git::repository::OperationKind::Merge));
    EXPECT_EQ(app.view.confirmation->scroll, 0u);
    // The dialog shows one list of paths and the parked request carries another. They have to
    // agree, because Confirm runs the request and the user has read only the dialog.
    const auto* pending = std::get_if<PendingConfirmation::Mutation>(&app.pending_confirmation.value);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->request.kind, *c.parked);
    EXPECT_EQ(pending->request.paths, c.paths);
  }
  EXPECT_EQ(git::mutation::describe_mutation(MutationKind::DeleteUntrackedPaths, {}), "delete untracked paths");
}

TEST(UpdateMutation, DiscardIsSilentUnlessEverythingAllowsIt) {
  // Unlike staging, a discard that is blocked by running work says nothing: the cases expect no
  // effects and an unchanged status line instead of the guard's text.
  struct Case {
    const char* what;
    std::function<void(App&)> set_up;
    bool parks;
  } cases[] = {
      {"a previous success does not block", [](App& a) { a.mutation = {MutationSlot::Succeeded{}}; }, true},
      {"a failure shown", [](App& a) { a.mutation = {MutationSlot::Failed{}}; }, false},
      {"a mutation queued", [](App& a) { a.mutation = {MutationSlot::Queued{}}; }, false},
      {"a fetch running", [](App& a) { a.sync = {SyncSlot::Running{}}; }, false},
      {"a confirmation open", [](App& a) { a.view.confirmation = open_dialog(); }, false},
      {"History focused", [](App& a) { a.view.focused_pane = Pane::History; }, false},
      {"not ready", [](App& a) { a.repository = {RepositoryContextState::Discovering{}}; }, false},
      {"a remembered row whose file is no longer changed", [](App& a) { a.view.changes_pane.cursor = file("x"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ready_app({{".M", "a"}});
    select(app, {file("a")});
    app.view.status = "old";
    c.set_up(app);
    // One case opens a dialog of its own beforehand. That dialog has to survive the refused
    // discard, so its presence alone does not mean that something was parked.
    const bool dialog_before = app.view.confirmation.has_value();
    EXPECT_EQ(names(discard(app)), c.parks ? Names{"Redraw"} : Names{});
    // The old text also stays in the case that parks, since opening a confirmation does not clear
    // the status line. That happens when the mutation is accepted.
    EXPECT_EQ(app.view.status, "old");
    EXPECT_EQ(app.view.confirmation.has_value(), c.parks || dialog_before);
    EXPECT_EQ(std::holds_alternative<PendingConfirmation::Mutation>(app.pending_confirmation.value), c.parks);
  }
}

// A path discard opens its confirmation only with the identity of its paths, read in the
// background; only the newest read of the open repository counts.
TEST(UpdateMutation, PathDiscardConfirmsTheIdentityOfItsPaths) {
  using Read = Action::PathIdentityRead;
  // The identity is given some content so that the comparison after the confirmation cannot
  // succeed with a default-made one.
  git::identity::IndexIdentity identity;
  identity.head = "\1abc\n";
  identity.worktree.push_back({"a", git::identity::WorktreeEntryKind::File, "bytes"});
  App app = ready_app({{".M", "a"}, {".M", "b"}});
  select(app, {file("a")});

  // Discard is applied directly here, not through the helper, because the helper would answer the
  // read at once and leave no time for a second press.
  const auto first = app.apply(Action{Action::Discard{}});
  ASSERT_EQ(names(first), Names{"ReadPathIdentity"});
  const auto read = std::get<Effect::ReadPathIdentity>(first.front().value);
  EXPECT_EQ(read.paths, Paths{"a"});
  EXPECT_EQ(read.worktree, app.worktree_path);
  // Until the identity arrives there is no dialog, so the user cannot confirm paths whose state
  // has not been recorded yet.
  EXPECT_FALSE(app.view.confirmation.has_value());

  // Pressed again (here on b): the newer read wins, the older answer is dropped.
  select(app, {file("b")});
  const auto second = app.apply(Action{Action::Discard{}});
  ASSERT_EQ(names(second), Names{"ReadPathIdentity"});
  const auto newer = std::get<Effect::ReadPathIdentity>(second.front().value);
  EXPECT_NE(newer.request_id, read.request_id);
  // The worktree is right but the id belongs to the first press. Accepting it would open the
  // dialog with an identity read for a while b is the target.
  EXPECT_EQ(names(app.apply(Action{Read{read.worktree, identity, read.request_id}})), Names{});
  // Here the id is the newest but the worktree is another one, so the id alone is not enough for
  // an answer to count.
  EXPECT_EQ(names(app.apply(Action{Read{"/elsewhere", identity, newer.request_id}})), Names{});
  EXPECT_FALSE(app.view.confirmation.has_value());

  EXPECT_EQ(names(app.apply(Action{Read{newer.worktree, identity, newer.request_id}})), Names{"Redraw"});
  ASSERT_TRUE(app.view.confirmation.has_value());
  EXPECT_EQ(app.view.confirmation->paths, Paths{"b"});
  const auto confirmed = confirm(app);
  ASSERT_NE(run_request(confirmed), nullptr);
  // The identity from the answer travels with the parked request into the mutation, so the run can
  // be tied to the contents that were there when the dialog opened.
  EXPECT_EQ(run_request(confirmed)->path_identity, identity);
  EXPECT_EQ(run_request(confirmed)->paths, Paths{"b"});
  // Answered twice, nothing opens again.
  app.mutation = {MutationSlot::Succeeded{}};
  // The slot was set to a finished state first, as the queued mutation would have blocked the
  // answer anyway. What stops it now is that this read has already been used.
  EXPECT_EQ(names(app.apply(Action{Read{newer.worktree, identity, newer.request_id}})), Names{});
  EXPECT_FALSE(app.view.confirmation.has_value());

  // A read that fails says why on the status line and opens nothing.
  const auto failing = app.apply(Action{Action::Discard{}});
  // The cursor is still on b, so this press starts another read with a new id.
  ASSERT_EQ(names(failing), Names{"ReadPathIdentity"});
  const auto& f = std::get<Effect::ReadPathIdentity>(failing.front().value);
  const git::LoadFailure failure{"worktree path 'b' crosses a symlink or non-directory ancestor", std::nullopt,
                                 git::LoadFailureKind::Io};
  // A failure passes the same checks as a good answer and therefore has to carry the current
  // worktree and id to be reported at all.
  EXPECT_EQ(names(app.apply(Action{Read{f.worktree, std::unexpected(failure), f.request_id}})), Names{"Redraw"});
  EXPECT_EQ(app.view.status, failure.message);
  EXPECT_FALSE(app.view.confirmation.has_value());

  // What opened meanwhile keeps the screen: the answer is dropped.
  const auto late = app.apply(Action{Action::Discard{}});
  ASSERT_EQ(names(late), Names{"ReadPathIdentity"});
  const auto& l = std::get<Effect::ReadPathIdentity>(late.front().value);
  // The failure appears between the read and its answer. The worktree and the id still match, so
  // only the check of the current state at arrival can drop it.
  app.mutation = {MutationSlot::Failed{}};
  EXPECT_EQ(names(app.apply(Action{Read{l.worktree, identity, l.request_id}})), Names{});
  EXPECT_FALSE(app.view.confirmation.has_value());
}

TEST(UpdateMutation, ConfirmRunsWhatIsParked) {
  // Nothing parked: no effects, the status line stays, an open dialog still closes.
  App app = ready_app({{"??", "dir/x"}, {".M", "m"}});
  app.view.status = "kept";
  // The dialog is opened without a parked request, which separates closing the dialog from running
  // something.
  app.view.confirmation = open_dialog();
  EXPECT_EQ(names(confirm(app)), Names{});
  EXPECT_EQ(app.view.status, "kept");
  EXPECT_FALSE(app.view.confirmation.has_value());

  // A parked discard runs through the guard.
  select(app, {folder("dir")});
  ASSERT_EQ(names(discard(app)), Names{"Redraw"});
  const auto confirmed = confirm(app);
  EXPECT_EQ(names(confirmed), (Names{"RunMutation", "Redraw"}));
  ASSERT_NE(run_request(confirmed), nullptr);
  // Everything under dir is untracked, so the parked request deletes. The modified file m lies
  // outside the folder and is not included.
  EXPECT_EQ(run_request(confirmed)->kind, MutationKind::DeleteUntrackedPaths);
  EXPECT_EQ(run_request(confirmed)->paths, Paths{"dir/x"});
  EXPECT_EQ(app.view.status, std::nullopt);
  EXPECT_FALSE(app.view.confirmation.has_value());
  // Confirming takes the request out of its parking place, so a second Confirm cannot run it
  // again.
  EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Queued>(app.mutation.value));

  // A fetch started while the discard waited: the guard refuses and the request is gone.
  app.mutation = {MutationSlot::Succeeded{}};
  ASSERT_EQ(names(discard(app)), Names{"Redraw"});
  // The fetch starts after the dialog opened, when the discard's own check has already passed.
  // Confirm therefore has to ask the guard again.
  app.sync = {SyncSlot::Running{}};
  EXPECT_EQ(names(confirm(app)), Names{"Redraw"});
  EXPECT_EQ(app.view.status, std::string(kBusy));
  EXPECT_EQ(app.pending_confirmation, PendingConfirmation{});
  EXPECT_FALSE(app.view.confirmation.has_value());
  // The refusal leaves the earlier result in the slot, since nothing new was queued.
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Succeeded>(app.mutation.value));
  // With the fetch gone the guard would let a request through. The empty result of the next
  // Confirm shows that the refused discard was dropped and not kept for later.
  app.sync = {};
  EXPECT_EQ(names(confirm(app)), Names{});

  // A parked amend opens the composer.
  app.pending_confirmation = {PendingConfirmation::AmendComposer{}};
  app.view.confirmation = open_dialog();
  // An amend is not a mutation yet at this point: no RunMutation is given, and the composer opens
  // first with its amend flag set.
  EXPECT_EQ(names(confirm(app)), (Names{"CancelDiff", "Redraw"}));
  ASSERT_TRUE(app.view.composer.has_value());
  EXPECT_TRUE(app.view.composer->amend);
  EXPECT_FALSE(app.view.confirmation.has_value());
}

TEST(UpdateMutation, TaskEventsMoveTheSlot) {
  App app = ready_app({{".M", "a"}});
  const auto request = request_for("/repo", 5, MutationKind::StagePaths);
  // Makes progress events that differ only in worktree and id, the two values the slot compares
  // with the running request.
  const auto progress = [](std::filesystem::path worktree, std::uint64_t id) {
    return MutationTaskEvent{
        MutationTaskEvent::Progress{std::move(worktree), id, git::mutation::MutationStage::ApplyingMutation}};
  };

  // Progress before Started (the slot only Queued) is ignored.
  app.mutation = {MutationSlot::Queued{git::mutation::mutation_request_summary(request)}};
  EXPECT_EQ(names(event(app, progress("/repo", 5))), Names{});
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Queued>(app.mutation.value));

  // Started of another worktree is dropped; of this one it runs at stage 0 whatever the slot held.
  EXPECT_EQ(names(event(app, {MutationTaskEvent::Started{request_for("/other", 5, MutationKind::StagePaths)}})),
            Names{});
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Queued>(app.mutation.value));
  // From Idle nothing announces the mutation, yet Started still moves the slot to Running. The
  // event carries its request, so the slot needs no earlier Queued state.
  app.mutation = {MutationSlot::Idle{}};
  EXPECT_EQ(names(event(app, {MutationTaskEvent::Started{request}})), Names{"Redraw"});
  ASSERT_TRUE(std::holds_alternative<MutationSlot::Running>(app.mutation.value));
  EXPECT_EQ(std::get<MutationSlot::Running>(app.mutation.value).stage,
            git::mutation::MutationStage::VerifyingExactScope);

  // Progress needs the running id and this worktree.
  EXPECT_EQ(names(event(app, progress("/repo", 6))), Names{});
  EXPECT_EQ(names(event(app, progress("/other", 5))), Names{});
  EXPECT_EQ(std::get<MutationSlot::Running>(app.mutation.value).stage,
            git::mutation::MutationStage::VerifyingExactScope);
  EXPECT_EQ(names(event(app, progress("/repo", 5))), Names{"Redraw"});
  EXPECT_EQ(std::get<MutationSlot::Running>(app.mutation.value).stage, git::mutation::MutationStage::ApplyingMutation);

  // Finished for another worktree changes nothing.
  auto elsewhere = MutationSuccess::of(request_for("/other", 5, MutationKind::StagePaths));
  // A copy of the running slot, so that the comparisons also notice a change inside it and not
  // just a change of state.
  const auto before = app.mutation;
  EXPECT_EQ(names(event(app, {MutationTaskEvent::Finished{elsewhere}})), Names{});
  EXPECT_EQ(app.mutation, before);
  // A failure goes through the same worktree check. Otherwise another worktree's stale result
  // would open a failure dialog here.
  auto failed_elsewhere = MutationOutcome::stale(request_for("/other", 5, MutationKind::StagePaths), "moved");
  EXPECT_EQ(names(event(app, {MutationTaskEvent::Finished{failed_elsewhere}})), Names{});
  EXPECT_EQ(app.mutation, before);
}

TEST(UpdateMutation, SuccessEmptiesSelectionsAndRefreshes) {
  App app = ready_app({{".M", "a"}, {".M", "b"}});
  select(app, {file("a"), file("b")});
  // Every part of both selections is filled before the event, so that the checks below cannot pass
  // on values that were empty from the start.
  app.view.changes_pane.selection.anchor = file("a");
  app.view.changes_pane.selection.visual = true;
  app.view.preview_pane.selected_hunks = {3, 4};
  app.view.preview_pane.visual_anchor = 3;
  app.view.preview_pane.visual = true;
  // Even from Idle: Finished is not compared with the slot.
  const auto success = MutationSuccess::of(request_for("/repo", 9, MutationKind::StagePaths));
  // The prepared diff and the status describe the repository before the change, so the diff is
  // cancelled and the repository is read again.
  EXPECT_EQ(names(event(app, {MutationTaskEvent::Finished{success}})),
            (Names{"CancelDiff", "DiscoverRepository", "Redraw"}));
  EXPECT_EQ(app.mutation, (MutationSlot{MutationSlot::Succeeded{success}}));
  // Comparing with a default selection covers the selected rows, the anchor and the visual flag at
  // once.
  EXPECT_EQ(app.view.changes_pane.selection, ChangesSelection{});
  EXPECT_TRUE(app.view.preview_pane.selected_hunks.empty());
  EXPECT_FALSE(app.view.preview_pane.visual_anchor.has_value());
  EXPECT_FALSE(app.view.preview_pane.visual);
  EXPECT_TRUE(app.view.changes_pane.cursor.has_value());  // the cursor is not a selection
}

// A failure reloads when the outcome says the repository may have changed, and also when the
// identity check was stale, since then the view itself is out of date. A plain rejection leaves
// what is shown valid and only redraws.
TEST(UpdateMutation, FailuresRefreshWhenTheRepositoryMayHaveChanged) {
  // The whitespace field is the mode expected afterwards. Each case starts with IgnoreAllSpace,
  // and only the stale one goes back to Exact, as ignored whitespace could hide the very
  // difference that made the check fail.
  struct Case {
    const char* what;
    MutationFailureClass failure_class;
    bool may_have_changed;
    Names effects;
    config::WhitespaceMode whitespace;
  } cases[] = {
      {"stale: exact diffs again and a reload", MutationFailureClass::StaleIdentityCheck, false,
       {"CancelDiff", "DiscoverRepository", "Redraw"}, config::WhitespaceMode::Exact},
      {"rejected, nothing changed", MutationFailureClass::Rejected, false, {"Redraw"},
       config::WhitespaceMode::IgnoreAllSpace},
      {"a command that may have changed the repository", MutationFailureClass::Command, true,
       {"CancelDiff", "DiscoverRepository", "Redraw"}, config::WhitespaceMode::IgnoreAllSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ready_app({{".M", "a"}});
    app.view.preview_pane.preferences.whitespace = config::WhitespaceMode::IgnoreAllSpace;
    // A scroll position left from an earlier failure has to go back to 0, or the new dialog would
    // open in the middle of its text.
    app.view.failure_scroll = 4;
    app.mutation = {MutationSlot::Running{}};
    const auto outcome = MutationOutcome::make(request_for("/repo", 2, MutationKind::DiscardTrackedChanges),
                                               c.failure_class, std::nullopt, "", false, "no", c.may_have_changed);
    EXPECT_EQ(names(event(app, {MutationTaskEvent::Finished{outcome}})), c.effects);
    EXPECT_EQ(app.mutation, (MutationSlot{MutationSlot::Failed{outcome}}));
    EXPECT_EQ(app.view.failure_scroll, 0u);
    EXPECT_EQ(app.view.preview_pane.preferences.whitespace, c.whitespace);
  }
}

// A change that touched paths only (staging, unstaging, discarding; applied or failed half way)
// cannot have moved the repository, its configuration or a ref: the load after it keeps what the
// context it was made on found, and reads the status at once. Any other change, and any change
// while another load is on its way, loads everything again.
TEST(UpdateMutation, OnlyAChangeOfPathsKeepsTheLocationForItsLoad) {
  // The last field has a default so that rows which expect a full load can leave it out. It is
  // compared only where keeps is true.
  struct Case {
    const char* what;
    MutationKind kind;
    bool failed;   // half applied: the outcome says the repository may have changed
    bool loading;  // another load is on its way
    bool keeps;
    bool restored_head = false;  // what the load is told of a kept change: unstaging restores from HEAD
  } cases[] = {
      {"stage paths", MutationKind::StagePaths, false, false, true, false},
      {"unstage paths", MutationKind::UnstagePaths, false, false, true, true},
      {"unstage hunks", MutationKind::UnstageHunks, false, false, true, true},
      {"discard hunks", MutationKind::DiscardHunks, false, false, true, false},
      {"delete untracked paths", MutationKind::DeleteUntrackedPaths, false, false, true, false},
      {"a discard that failed half way", MutationKind::DiscardTrackedChanges, true, false, true, false},
      {"stage paths while a load is on its way", MutationKind::StagePaths, false, true, false},
      {"commit", MutationKind::Commit, false, false, false},
      {"amend", MutationKind::Amend, false, false, false},
      {"switch branch", MutationKind::SwitchBranch, false, false, false},
      {"create branch", MutationKind::CreateBranch, false, false, false},
      {"create stash", MutationKind::CreateStash, false, false, false},
      {"apply stash", MutationKind::ApplyStash, false, false, false},
      {"continue an operation", MutationKind::ContinueOperation, false, false, false},
      {"an abort that failed half way", MutationKind::AbortOperation, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    App app = ready_app({{".M", "a"}});
    // The address is remembered before the event, because the test wants this same context object
    // handed on and not merely an equal one.
    const auto* context = app.repository.ready();
    app.repository_loading = c.loading;
    const auto request = request_for("/repo", 4, c.kind);
    // The failed form passes true as its last argument, which says that the repository may have
    // changed. Without it a Command failure would give no reload to examine.
    const MutationTaskEvent finished =
        c.failed ? MutationTaskEvent{MutationTaskEvent::Finished{MutationOutcome::make(
                       request, MutationFailureClass::Command, std::nullopt, "", false, "no", true)}}
                 : MutationTaskEvent{MutationTaskEvent::Finished{MutationSuccess::of(request)}};
    const Effects effects = event(app, finished);
    // The load is searched for by type, so the test does not depend on its place among the other
    // effects.
    const auto load = std::ranges::find_if(effects, [](const Effect& e) { return e.is<Effect::DiscoverRepository>(); });
    ASSERT_NE(load, effects.end());
    const auto& discover = std::get<Effect::DiscoverRepository>(load->value);
    // A null after_change asks for a complete load. A kept context must be the very one that was
    // ready when the change finished.
    EXPECT_EQ(discover.after_change.get(), c.keeps ? context : nullptr);
    if (c.keeps) {
      EXPECT_EQ(discover.change_restored_head, c.restored_head);
    }
  }
}

TEST(UpdateMutation, QueueReplacesAFinishedResult) {
  // Both finished states give way to a new request. For a failure this differs from the stage
  // command, which does nothing while one is shown, because queue_mutation is called directly
  // here.
  for (MutationSlot finished : {MutationSlot{MutationSlot::Succeeded{}}, MutationSlot{MutationSlot::Failed{}}}) {
    App app = ready_app({});
    app.mutation = finished;
    app.view.status = "old";
    EXPECT_EQ(names(app.queue_mutation(request_for("/repo", 3, MutationKind::StagePaths))),
              (Names{"RunMutation", "Redraw"}));
    EXPECT_TRUE(std::holds_alternative<MutationSlot::Queued>(app.mutation.value));
    EXPECT_EQ(app.view.status, std::nullopt);
  }
  // A synchronisation's success is older than the change and would stand before it on the status
  // row: it goes. A failure stays with its request, which its retries start from.
  for (const bool failed : {false, true}) {
    // The mutation slot is idle here and only the sync slot varies, so the outcome depends on that
    // slot alone.
    App app = ready_app({});
    app.sync = failed ? SyncSlot{SyncSlot::Failed{}} : SyncSlot{SyncSlot::Succeeded{}};
    app.queue_mutation(request_for("/repo", 3, MutationKind::StagePaths));
    // Exactly one of the two checks expects true: a failed synchronisation is still Failed, and a
    // succeeded one has become Idle.
    EXPECT_EQ(std::holds_alternative<SyncSlot::Failed>(app.sync.value), failed);
    EXPECT_EQ(std::holds_alternative<SyncSlot::Idle>(app.sync.value), !failed);
  }
}

// The status row shows whichever came last, a finished result or a status text, and Escape takes
// away what it shows, one layer per press, before it may quit.
TEST(UpdateMutation, AResultAndTheTextsAfterItTakeTurnsOnTheStatusRow) {
  App app = ready_app({{".M", "a"}});
  // The snapshot is taken anew on each call, so the text follows the app as it is at that moment.
  const auto shown = [&] { return ui::status_message(app.snapshot()).text; };
  const auto escape = [&] { return names(app.apply(Action{Action::Escape{}})); };
  // The number at the end is the count of paths in the request, one for those that request_for
  // makes.
  const std::string success = "SUCCESS \u00b7 amend HEAD \u00b7 1 path(s)";

  // A text older than the result gives way to it.
  app.view.status = "set before the amend ran";
  event(app, {MutationTaskEvent::Finished{MutationSuccess::of(request_for("/repo", 9, MutationKind::Amend))}});
  EXPECT_EQ(app.view.status, std::nullopt);
  EXPECT_EQ(shown(), success);

  // A refusal after it is what the row shows.
  EXPECT_EQ(names(app.apply(Action{Action::Commit{}})), Names{"Redraw"});
  EXPECT_EQ(shown(), "Commit unavailable: no staged changes.");
  // Any text set after the result covers it, whether a command wrote it or, as here, the test did.
  app.view.status = std::string(kBusy);
  EXPECT_EQ(shown(), kBusy);

  // Escape takes the text, then the result, and only then quits.
  EXPECT_EQ(escape(), Names{"Redraw"});
  // The result was only covered and comes back once the text is gone. The next Escape empties the
  // slot, and with no layer left the one after that quits.
  EXPECT_EQ(shown(), success);
  EXPECT_EQ(escape(), Names{"Redraw"});
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Idle>(app.mutation.value));
  EXPECT_EQ(escape(), Names{"Quit"});

  // A failure's dialog is closed before a text shown under it; a failure clears an older text too.
  app.view.status = "older";
  event(app,
        {MutationTaskEvent::Finished{MutationOutcome::stale(request_for("/repo", 10, MutationKind::Amend), "moved")}});
  EXPECT_EQ(app.view.status, std::nullopt);
  app.view.status = "newer";
  // A failure reverses the order: its dialog goes first although the text is newer, and the text
  // stays for the next press.
  EXPECT_EQ(escape(), Names{"Redraw"});
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Idle>(app.mutation.value));
  EXPECT_EQ(shown(), "newer");
  // The text left alone is a layer too: the next Escape takes it, the one after quits.
  EXPECT_EQ(escape(), Names{"Redraw"});
  EXPECT_EQ(app.view.status, std::nullopt);
  EXPECT_EQ(escape(), Names{"Quit"});
}

}  // namespace
}  // namespace ovix::app
