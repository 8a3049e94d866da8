// A submitted composer becomes a commit or amend request, and the Context pane's continue, abort and
// skip become operation requests, on real repositories: the message built from the two fields, the
// builder's refusals inside the composer, the busy slots, the HEAD of the request, and which
// operation actions queue, ask first or are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_script/action_text.hpp"
#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using app::composer::Composer;
using app::composer::ComposerField;
using git::mutation::MutationKind;
using git::mutation::MutationRequest;
using git::repository::OperationAction;
using Lines = std::vector<std::string>;

app::Action submit() { return {app::Action::Composer{{app::composer::ComposerOperation::Submit, 0, 0}}}; }

// The request of the RunMutation among `effects`; none when there is none.
std::optional<MutationRequest> queued_request(const app::Effects& effects) {
  for (const auto& effect : effects) {
    if (const auto* run = std::get_if<app::Effect::RunMutation>(&effect.value)) return run->request;
  }
  return std::nullopt;
}

// The request must carry a CommitPayload, otherwise std::get throws. Amend requests built by the
// composer carry one too.
std::string message_of(const MutationRequest& request) {
  return std::get<git::mutation::CommitPayload>(request.payload).message;
}

// A repository with one commit and one staged new file.
void staged_file(GitRepo& repo) {
  // The commit gives HEAD something to amend, so the same fixture serves both the commit and the
  // amend tests.
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo b > b.txt && git add b.txt");
}

// A composer opened through the commit command (or the amend confirmation), filled with `title`
// and `body`.
Composer& open_composer(AppHarness& harness, bool amend, Lines title, Lines body) {
  // The fields are filled directly instead of by typed keys. The returned reference points into
  // app.view.composer and dangles once a submit or a cancel closes it, so callers copy what they
  // need later. The checks here are EXPECT because gtest's ASSERT macros do not compile in a
  // function that returns a value.
  auto& app = harness.app();
  if (amend) {
    // Amend takes two actions: the first Redraw belongs to the confirmation dialog, and CancelDiff
    // with the second Redraw comes from confirming it.
    EXPECT_EQ(effect_names(harness.apply({"Amend", "Confirm"})), (Lines{"Redraw", "CancelDiff", "Redraw"}));
  } else {
    EXPECT_EQ(harness.apply({"Commit"}), (Lines{"CancelDiff", "Redraw"}));
  }
  app.view.composer->title.lines = std::move(title);
  app.view.composer->body.lines = std::move(body);
  return *app.view.composer;
}

// Title lines are joined by one space, and a body with some text follows after an empty line. For
// title "t" and body lines "" and "x" that gives "t", two line feeds, then the body's own line
// feed and "x": three line feeds in a row. A body of whitespace alone adds nothing, and the wide
// space U+3000 counts as whitespace.
TEST(CommitSubmit, MessageFromTitleAndBody) {
  struct Case {
    const char* what;
    Lines title;
    Lines body;
    std::string message;
  } cases[] = {
      {"two title lines and an empty body", {"a", "b"}, {""}, "a b"},
      {"a body of blank lines is dropped", {"t"}, {"", "  ", "\t\u3000"}, "t"},
      {"body lines joined by line feeds after a blank line", {"t"}, {"x", "", "  y "}, "t\n\nx\n\n  y "},
      {"nothing trimmed from the title", {"  spaced  "}, {""}, "  spaced  "},
      {"a blank first body line is kept when the body has text", {"t"}, {"", "x"}, "t\n\n\nx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own repository and app, so no draft or queued request reaches the next
    // one.
    GitRepo repo;
    staged_file(repo);
    AppHarness harness(repo);
    open_composer(harness, false, c.title, c.body);
    const auto effects = harness.app().apply(submit());
    const auto request = queued_request(effects);
    // Stops the test before the dereference below if the submit was refused.
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(message_of(*request), c.message);
    EXPECT_FALSE(harness.app().view.composer.has_value());
  }
}

// Pins the whole request of an accepted commit, and the order of its effects: the diff is
// cancelled first, then the mutation runs, then the frame is redrawn.
TEST(CommitSubmit, SuccessClosesAndQueuesWithTheCapture) {
  GitRepo repo;
  staged_file(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  open_composer(harness, false, {"Title"}, {""});
  // A copy, because the submit destroys the composer that holds the capture.
  const auto captured = app.view.composer->staged;
  const auto effects = app.apply(submit());
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<app::Effect::CancelDiff>(effects[0].value));
  EXPECT_TRUE(std::holds_alternative<app::Effect::RunMutation>(effects[1].value));
  EXPECT_TRUE(std::holds_alternative<app::Effect::Redraw>(effects[2].value));
  const auto request = *queued_request(effects);
  EXPECT_EQ(request.kind, MutationKind::Commit);
  EXPECT_EQ(request.worktree_path, app.worktree_path);
  // Only the staged b.txt is listed; a.txt is unchanged since the first commit.
  EXPECT_EQ(request.paths, std::vector<std::filesystem::path>{"b.txt"});
  const auto& payload = std::get<git::mutation::CommitPayload>(request.payload);
  EXPECT_EQ(payload.staged, captured.changes);
  EXPECT_EQ(payload.git_dir, app.repository.ready()->git_dir());
  // The slot is taken as soon as the request is made. It is Queued and not Running because nothing
  // has performed the RunMutation effect or reported a start.
  EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Queued>(app.mutation.value));
  EXPECT_FALSE(app.view.composer.has_value());
}

// A refusal by the builder must leave the composer open with its title, show the error, move the
// focus to the title and leave the mutation slot idle. The title "# x" is not blank, but Git's
// cleanup drops comment lines, so nothing is left of the message.
TEST(CommitSubmit, RefusalsStayInTheComposer) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> fixture;
    bool amend;
    Lines title;
    std::optional<std::string> error;  // none: the request is queued
  } cases[] = {
      {"a comment-only title passes the title check, not the builder",
       staged_file,
       false,
       {"# x"},
       "commit message is empty after Git cleanup"},
      {"a commit with nothing staged",
       [](GitRepo& r) { r.commit_file("a.txt", "a\n", "init"); },
       false,
       {"t"},
       "there are no staged changes to commit"},
      {"an amend with nothing staged rewrites the message only",
       [](GitRepo& r) { r.commit_file("a.txt", "a\n", "init"); },
       true,
       {"t"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    c.fixture(repo);
    AppHarness harness(repo);
    auto& app = harness.app();
    // The commit command does not open the composer with nothing staged; a composer whose capture
    // is empty is what the builder refuses.
    if (!c.amend && c.title == Lines{"t"}) {
      // Only the second case comes here. The third has the same title but is an amend, which may
      // be opened with nothing staged.
      app.view.composer = Composer{};
      app.view.composer->title.lines = c.title;
    } else {
      open_composer(harness, c.amend, c.title, {""});
    }
    // Starts on the body so that the later check for the title field proves the refusal moved the
    // focus.
    app.view.composer->active = ComposerField::Body;
    const auto effects = app.apply(submit());
    if (c.error) {
      // A lone Redraw means that no mutation was queued and no diff was cancelled.
      ASSERT_EQ(effects.size(), 1u);
      EXPECT_TRUE(std::holds_alternative<app::Effect::Redraw>(effects[0].value));
      ASSERT_TRUE(app.view.composer.has_value());
      EXPECT_EQ(app.view.composer->error, c.error);
      EXPECT_EQ(app.view.composer->active, ComposerField::Title);
      EXPECT_EQ(app.view.composer->title.lines, c.title);
      EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Idle>(app.mutation.value));
    } else {
      const auto request = queued_request(effects);
      ASSERT_TRUE(request.has_value());
      EXPECT_EQ(request->kind, MutationKind::Amend);
      // Nothing is staged, so an amend that only rewords the message names no paths.
      EXPECT_TRUE(request->paths.empty());
      EXPECT_FALSE(app.view.composer.has_value());
    }
  }
}

// Fixes the order of two checks: a blank title gets its error even while the repository is still
// being discovered, and only a usable title goes on to need a ready repository.
TEST(CommitSubmit, BlankTitleIsCheckedBeforeTheRepository) {
  GitRepo repo;
  staged_file(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  open_composer(harness, false, {"  "}, {""});
  // The state is replaced after the composer is open, because opening it needs a loaded
  // repository.
  app.repository.value = app::RepositoryContextState::Discovering{};
  EXPECT_EQ(app.apply(submit()).size(), 1u);
  EXPECT_EQ(app.view.composer->error, "Commit title cannot be empty.");
  // A valid title with no ready context: nothing, the text kept.
  app.view.composer->title.lines = {"t"};
  // Unlike the blank title, this submit gives no effects at all, not even a redraw.
  EXPECT_TRUE(app.apply(submit()).empty());
  ASSERT_TRUE(app.view.composer.has_value());
  EXPECT_EQ(app.view.composer->title.lines, Lines{"t"});
}

// While a sync runs, a submit is dropped without a trace. The same text can be submitted unchanged
// once the slot is free.
TEST(CommitSubmit, BusyFetchThenQueued) {
  GitRepo repo;
  staged_file(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  open_composer(harness, false, {"t"}, {"b"});
  app.sync = {app::SyncSlot::Running{}};
  // Read before the refused submit, to show below that a refusal uses up no request id.
  const std::uint64_t next_id = app.next_request_id;
  EXPECT_TRUE(app.apply(submit()).empty());
  ASSERT_TRUE(app.view.composer.has_value());
  EXPECT_EQ(app.view.composer->title.lines, Lines{"t"});
  EXPECT_EQ(app.view.composer->body.lines, Lines{"b"});
  EXPECT_EQ(app.next_request_id, next_id);
  app.sync = {};
  const auto request = queued_request(app.apply(submit()));
  ASSERT_TRUE(request.has_value());
  // The accepted submit takes the very id that was next before the refusal.
  EXPECT_EQ(request->request_id, next_id);
  EXPECT_EQ(message_of(*request), "t\n\nb");
}

// The request mixes two moments: expected_head is read when the composer is submitted, while the
// staged changes are those captured when it was opened.
TEST(CommitSubmit, HeadAtSubmissionNotAtOpening) {
  GitRepo repo;
  staged_file(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  const auto opened_head = app.repository.ready()->head();
  auto& composer = open_composer(harness, false, {"t"}, {""});
  // Copied now, since the reference is no longer valid after the submit closes the composer.
  const auto captured = composer.staged;
  // HEAD moves outside while the composer is open; the staged file is left alone.
  repo.sh("git commit -q --allow-empty -m elsewhere");
  // The app learns of the outside commit only by loading again: Refresh asks for the load and
  // !perform carries it out.
  harness.apply({"Refresh", "!perform"});
  const auto moved_head = app.repository.ready()->head();
  // If HEAD had not moved, the expected_head check below would pass for either moment and prove
  // nothing.
  ASSERT_NE(moved_head, opened_head);
  ASSERT_TRUE(app.view.composer.has_value());
  const auto request = queued_request(app.apply(submit()));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->expected_head, moved_head);
  EXPECT_EQ(std::get<git::mutation::CommitPayload>(request->payload).staged, captured.changes);
}

// The task's answer to `request`: a success, or a failure of `failure_class`.
app::Effects finish(app::App& app, const MutationRequest& request,
                    std::optional<git::mutation::MutationFailureClass> failure_class) {
  using git::mutation::MutationTaskEvent;
  // The start is reported before the end, so the app sees both events of a request that was only
  // queued. Both are made up here and no Git command runs: HEAD and the index stay as they were,
  // and a later Commit in the same test still finds b.txt staged.
  app.apply({app::Action::MutationFinished{{MutationTaskEvent::Started{request}}}});
  // Success is the default and is overwritten only when a failure class was given.
  git::mutation::MutationResult result = git::mutation::MutationSuccess::of(request);
  if (failure_class) {
    result = git::mutation::MutationOutcome::make(request, *failure_class, 1, "refused\n", false,
                                                  "git commit exited with 1", false);
  }
  // Only the effects of the Finished event are returned; those of Started are dropped.
  return app.apply({app::Action::MutationFinished{{MutationTaskEvent::Finished{std::move(result)}}}});
}

// Submits the open composer and returns the request it queued.
MutationRequest submitted(app::App& app) {
  // Must not be an ASSERT, as the function returns a value. A missing request is recorded as a
  // failure, and the default request below avoids reading an empty optional.
  auto request = queued_request(app.apply(submit()));
  EXPECT_TRUE(request.has_value());
  return request.value_or(MutationRequest{});
}

// Follows one draft through its life, for a commit and for an amend: refused, reopened twice, left
// alone by the other kind and by an unrelated success, then submitted again and dropped on
// success.
TEST(CommitSubmit, AFailedSubmissionReopensWithItsMessageUntilOneSucceeds) {
  using git::mutation::MutationFailureClass;
  for (const bool amend : {false, true}) {
    SCOPED_TRACE(amend ? "amend" : "commit");
    GitRepo repo;
    staged_file(repo);
    AppHarness harness(repo);
    auto& app = harness.app();
    // Unlike open_composer, this leaves the fields as the app filled them, so a restored draft can
    // be seen. The reference is valid until the composer closes.
    const auto reopen = [&](bool as_amend) -> Composer& {
      if (as_amend) {
        harness.apply({"Amend", "Confirm"});
      } else {
        harness.apply({"Commit"});
      }
      EXPECT_TRUE(app.view.composer.has_value());
      return *app.view.composer;
    };
    open_composer(harness, amend, {"Fix the parser"}, {"It read past the end.", "", "Twice."});
    // Row 2 is the last of the three body lines. The row must come back with the draft, while the
    // insert flag cleared below must not: a reopened composer starts in INSERT mode.
    app.view.composer->body.row = 2;
    app.view.composer->insert = false;
    const auto request = submitted(app);
    ASSERT_FALSE(app.view.composer.has_value());

    // A hook refused it: the same kind opens on the text as submitted, in INSERT mode without
    // an error; closing it again loses nothing.
    finish(app, request, MutationFailureClass::Command);
    harness.apply({"Escape"});
    // The second round shows that cancelling a reopened composer does not use up the draft.
    for (int round = 0; round < 2; ++round) {
      const auto& again = reopen(amend);
      EXPECT_EQ(again.title.lines, Lines{"Fix the parser"});
      EXPECT_EQ(again.body.lines, (Lines{"It read past the end.", "", "Twice."}));
      EXPECT_EQ(again.body.row, 2u);
      EXPECT_EQ(again.amend, amend);
      EXPECT_TRUE(again.insert);
      EXPECT_EQ(again.active, ComposerField::Title);
      EXPECT_FALSE(again.error.has_value());
      harness.apply({"Composer(cancel)"});
      ASSERT_FALSE(app.view.composer.has_value());
    }
    // The other kind starts empty and keeps nothing of it.
    EXPECT_EQ(reopen(!amend).title.lines, Lines{""});
    // Closes the other kind's composer, since a composer that is still open would block the next
    // opening.
    harness.apply({"Composer(cancel)"});
    // Another change succeeding is not the commit succeeding.
    auto stage = request;
    // The copy keeps the other fields of the refused request, so only the kind and the payload
    // tell the app that this success is not the commit's.
    stage.kind = MutationKind::StagePaths;
    stage.payload = {};
    finish(app, stage, std::nullopt);
    harness.apply({"Escape"});
    // This composer stays open on purpose: its title is edited and submitted again below.
    EXPECT_EQ(reopen(amend).title.lines, Lines{"Fix the parser"});

    // Submitted again, edited, and this time it succeeds: the next composer is empty.
    app.view.composer->title.lines = {"Fix the parser's end"};
    const auto retry = submitted(app);
    // Only the title was replaced, so the body in this message comes from the kept draft.
    EXPECT_EQ(message_of(retry), "Fix the parser's end\n\nIt read past the end.\n\nTwice.");
    finish(app, retry, std::nullopt);
    harness.apply({"Escape"});
    // The draft is gone from the store itself, not just missing from the next composer.
    EXPECT_EQ(app.submitted_messages.of(amend), std::nullopt);
    const auto& fresh = reopen(amend);
    EXPECT_EQ(fresh.title.lines, Lines{""});
    EXPECT_EQ(fresh.body.lines, Lines{""});
  }
}

// Drafts are kept per kind. Each one must survive the other kind's refusal and the other kind's
// success.
TEST(CommitSubmit, ARefusedCommitAndARefusedAmendEachKeepTheirOwnDraft) {
  using git::mutation::MutationFailureClass;
  GitRepo repo;
  staged_file(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  // Leaves one refused draft of the given kind behind, with no composer open.
  const auto refused = [&](bool amend, Lines title, Lines body) {
    open_composer(harness, amend, std::move(title), std::move(body));
    finish(app, submitted(app), MutationFailureClass::Command);
    harness.apply({"Escape"});
  };
  // Reads the restored text and cancels, which keeps the draft, so it can be called again and
  // again.
  const auto reopened = [&](bool amend) {
    harness.apply(amend ? Lines{"Amend", "Confirm"} : Lines{"Commit"});
    EXPECT_TRUE(app.view.composer.has_value());
    // With no composer the result is two empty lists. Every expected pair has at least one line in
    // each field, so the comparison fails too instead of passing by accident.
    if (!app.view.composer) return std::pair<Lines, Lines>{};
    // Copied before the cancel below destroys the composer.
    std::pair<Lines, Lines> text{app.view.composer->title.lines, app.view.composer->body.lines};
    harness.apply({"Composer(cancel)"});
    return text;
  };
  const std::pair<Lines, Lines> commit_text{{"Add the parser"}, {"A long explanation", "", "over several lines."}};
  const std::pair<Lines, Lines> amend_text{{"Reword HEAD"}, {"Shorter."}};

  // The commit is refused, then an amend is refused: neither replaces the other.
  refused(false, commit_text.first, commit_text.second);
  refused(true, amend_text.first, amend_text.second);
  // The commit draft is the older one, so this shows that the later amend refusal did not
  // overwrite it.
  EXPECT_EQ(reopened(false), commit_text);
  EXPECT_EQ(reopened(true), amend_text);

  // The amend succeeding drops its own draft only.
  open_composer(harness, true, amend_text.first, amend_text.second);
  finish(app, submitted(app), std::nullopt);
  harness.apply({"Escape"});
  // An empty field holds one empty line, not zero lines.
  EXPECT_EQ(reopened(true), (std::pair<Lines, Lines>{{""}, {""}}));
  EXPECT_EQ(reopened(false), commit_text);

  // And the other way round: the commit succeeding keeps a refused amend's draft.
  refused(true, amend_text.first, amend_text.second);
  open_composer(harness, false, commit_text.first, commit_text.second);
  finish(app, submitted(app), std::nullopt);
  harness.apply({"Escape"});
  EXPECT_EQ(reopened(false), (std::pair<Lines, Lines>{{""}, {""}}));
  EXPECT_EQ(reopened(true), amend_text);
}

// Both branches change c.txt; merging `other` into main stops on the conflict.
void conflicted_merge(GitRepo& repo) {
  repo.commit_file("c.txt", "base\n", "base");
  repo.sh("git checkout -q -b other && echo theirs > c.txt && git commit -q -am theirs");
  repo.sh("git checkout -q main && echo ours > c.txt && git commit -q -am ours");
  // git merge exits with an error on a conflict; "|| true" lets the shell line succeed, since the
  // conflict is the wanted result.
  repo.sh("git merge -q other >/dev/null 2>&1 || true");
}

// Replays the commit of main onto other. Both change the only line of c.txt, so the rebase stops
// at that step and stays in progress.
void conflicted_rebase(GitRepo& repo) {
  repo.commit_file("c.txt", "base\n", "base");
  repo.sh("git checkout -q -b other && echo theirs > c.txt && git commit -q -am theirs");
  repo.sh("git checkout -q main && echo ours > c.txt && git commit -q -am ours");
  repo.sh("git rebase -q other >/dev/null 2>&1 || true");
}

// Picks the commit at the tip of other onto main, whose c.txt has a different line, so the pick
// stops unfinished.
void conflicted_cherry_pick(GitRepo& repo) {
  repo.commit_file("c.txt", "base\n", "base");
  repo.sh("git checkout -q -b other && echo theirs > c.txt && git commit -q -am theirs");
  repo.sh("git checkout -q main && echo ours > c.txt && git commit -q -am ours");
  repo.sh("git cherry-pick other >/dev/null 2>&1 || true");
}

void resolved_cherry_pick(GitRepo& repo) {
  conflicted_cherry_pick(repo);
  // Adding the file marks the conflict as resolved, but the cherry-pick is still in progress,
  // which is the state in which continue is allowed.
  repo.sh("echo resolved > c.txt && git add c.txt");
}

// An action ends in one of four ways: a status that refuses it, a dialog for abort and skip, a
// request queued at once for continue, or nothing when no operation is in progress.
TEST(OperationAction, FromTheContextPane) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> fixture;
    OperationAction action;
    Lines effects;
    std::optional<std::string> status;
    std::optional<std::string> confirmation;  // what the dialog names
  } cases[] = {
      {"skip during a merge",
       conflicted_merge,
       OperationAction::Skip,
       {"Redraw"},
       "skip is not available while merge is in progress.",
       std::nullopt},
      {"abort during a rebase asks first",
       conflicted_rebase,
       OperationAction::Abort,
       {"Redraw"},
       std::nullopt,
       "abort rebase"},
      {"skip during a rebase asks first",
       conflicted_rebase,
       OperationAction::Skip,
       {"Redraw"},
       std::nullopt,
       "skip rebase step"},
      {"continue during a cherry-pick with a conflict left",
       conflicted_cherry_pick,
       OperationAction::Continue,
       {"Redraw"},
       "continue is not available while cherry-pick is in progress.",
       std::nullopt},
      {"continue during a resolved cherry-pick is queued at once",
       resolved_cherry_pick,
       OperationAction::Continue,
       {"RunMutation", "Redraw"},
       std::nullopt,
       std::nullopt},
      {"no operation in progress",
       [](GitRepo& r) { r.commit_file("a", "a\n", "i"); },
       OperationAction::Continue,
       {},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    c.fixture(repo);
    AppHarness harness(repo);
    auto& app = harness.app();
    // The other panes ignore operation actions, as the next test shows.
    app.view.focused_pane = app::Pane::Context;
    const auto effects = app.apply({app::Action::Operation{c.action}});
    Lines described;
    for (const auto& effect : effects) described.push_back(app::describe(effect));
    EXPECT_EQ(effect_names(described), c.effects);
    EXPECT_EQ(app.view.status, c.status);
    // Must stop the case on a mismatch, because the dialog is dereferenced below.
    ASSERT_EQ(app.view.confirmation.has_value(), c.confirmation.has_value());
    if (c.confirmation) {
      EXPECT_EQ(git::mutation::describe_mutation(app.view.confirmation->subject), *c.confirmation);
      // While the dialog is open the complete request waits in pending_confirmation, and no
      // RunMutation has been given out.
      const auto* parked = std::get_if<app::PendingConfirmation::Mutation>(&app.pending_confirmation.value);
      ASSERT_NE(parked, nullptr);
      EXPECT_EQ(std::get<git::mutation::OperationPayload>(parked->request.payload).action, c.action);
      // Confirming queues the parked request.
      EXPECT_EQ(effect_names(harness.apply({"Confirm"})), (Lines{"RunMutation", "Redraw"}));
    }
    // Looks at the effects of the first action, not of Confirm, so only the resolved cherry-pick
    // enters this block.
    if (const auto request = queued_request(effects)) {
      EXPECT_EQ(request->kind, MutationKind::ContinueOperation);
      EXPECT_EQ(request->sub_kind, git::repository::OperationKind::CherryPick);
      // The request carries the operation as the app had loaded it when the action was made.
      EXPECT_EQ(std::get<git::mutation::OperationPayload>(request->payload).planned,
                *app.repository.ready()->operation());
    }
  }
}

// Tries one blocker at a time and removes it before the next, so each must be enough alone to stop
// the action. Abort during a rebase is used because it would otherwise open a dialog.
TEST(OperationAction, NothingUnlessEverythingIsIdle) {
  GitRepo repo;
  conflicted_rebase(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  const app::Action abort{app::Action::Operation{OperationAction::Abort}};
  for (const auto pane : {app::Pane::Changes, app::Pane::Preview, app::Pane::History}) {
    app.view.focused_pane = pane;
    EXPECT_TRUE(app.apply(abort).empty());
  }
  app.view.focused_pane = app::Pane::Context;
  app.mutation = {app::MutationSlot::Running{}};
  EXPECT_TRUE(app.apply(abort).empty());
  app.mutation = {};
  // A sync that is only queued blocks as much as a running one.
  app.sync = {app::SyncSlot::Queued{}};
  EXPECT_TRUE(app.apply(abort).empty());
  app.sync = {};
  app.view.composer = Composer{};
  EXPECT_TRUE(app.apply(abort).empty());
  app.view.composer.reset();
  // The blocked attempts were silent: they left neither a dialog nor a status.
  EXPECT_FALSE(app.view.confirmation.has_value());
  EXPECT_FALSE(app.view.status.has_value());
  // Once a dialog is open the next action waits for it.
  EXPECT_EQ(app.apply(abort).size(), 1u);
  // The same action works once every blocker is gone, so the silence above came from the blockers.
  ASSERT_TRUE(app.view.confirmation.has_value());
  const auto parked = app.pending_confirmation;
  EXPECT_TRUE(app.apply({app::Action::Operation{OperationAction::Continue}}).empty());
  // The second action must not replace the request that the open dialog is asking about.
  EXPECT_EQ(app.pending_confirmation, parked);
}

}  // namespace
}  // namespace ovix::test
