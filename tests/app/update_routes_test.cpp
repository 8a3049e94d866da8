// Routes, focus, keys and the Escape, Quit, Suspend and Tick rules on a loaded record: tables
// of (lines, effects, fields).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// Clean, so the Changes selection has no preview: the route changes show only their own
// effects. A tag and a second branch give the Context tabs rows.
void clean_with_refs(GitRepo& repo) {
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch topic && git tag v1");
}

// The effect names only, for rows whose payloads are the loads' business.
Lines names(const Lines& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

TEST(UpdateRoutes, KeysRoutesAndFocus) {
  struct Case {
    const char* what;
    Lines lines;
    Lines effects;  // names
    Lines fields;
  } cases[] = {
      {"gt from Stashes wraps to Changes with a redraw only",
       {"FocusPane(context)", "Context(3)", "GotoPrefix", "Trust"},
       {"Redraw", "PrepareDiff", "Redraw", "CancelDiff", "Redraw", "Redraw"},
       {"view.focused_pane=changes", "view.pending_g=false"}},
      {"gT from Changes reaches Stashes", {"GotoPrefix", "PreviousRouteChord"}, {"Redraw", "Redraw"},
       {"view.focused_pane=context", "view.context_pane.tab=stashes"}},
      {"T alone does nothing", {"PreviousRouteChord"}, {}, {"view.focused_pane=changes"}},
      {"a status between g and t makes t a trust", {"GotoPrefix", "SetStatus(\"x\")", "Trust"}, {"Redraw", "Redraw"},
       {"view.focused_pane=changes", "view.pending_g=false"}},
      {"3 and three ticks open Branches", {"Digit(3)", "Tick", "Tick", "Tick"}, {"Redraw", "Redraw", "PrepareDiff"},
       {"view.focused_pane=context", "view.context_pane.tab=branches", "view.count_prefix=none"}},
      {"4 and three ticks open Tags", {"Digit(4)", "Tick", "Tick", "Tick"}, {"Redraw", "Redraw", "PrepareDiff"},
       {"view.focused_pane=context", "view.context_pane.tab=tags"}},
      {"7 only clears", {"Digit(7)", "Tick", "Tick", "Tick"}, {"Redraw"},
       {"view.focused_pane=changes", "view.count_prefix=none"}},
      {"0 opens nothing", {"Digit(0)", "Tick", "Tick", "Tick"}, {"Redraw"}, {"view.focused_pane=changes"}},
      {"nine 9s saturate",
       {"Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)", "Digit(9)"},
       {"Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw"},
       {"view.count_prefix=65535"}},
      {"a plain tick does nothing", {"Tick"}, {}, {}},
      {"Branches to Tags resets the Context offset and query",
       // The tag names the commit the branch does: the preview stays.
       {"FocusPane(context)", "ScrollTo(context, vertical, 4)", "Context(1)"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw"},
       {"view.scroll_offsets.context=0,0", "view.context_pane.search.query=\"\"", "view.context_pane.tab=tags"}},
      {"focusing the Preview from History twice", {"FocusPane(history)", "FocusPane(preview)", "FocusPane(preview)"},
       {"Redraw", "PrepareDiff", "Redraw"},
       {"view.preview_pane.source=history", "view.focused_pane=preview"}},
      {"right from Context on Remotes keeps the Remotes tab", {"Context(2)", "NavigatePane(right)"},
       {"Redraw", "Redraw"},
       {"view.preview_pane.source=context", "view.context_pane.tab=remotes", "view.focused_pane=preview"}},
      {"up leaves the program's panes", {"NavigatePane(up)"}, {"PaneCommand"}, {}},
      {"Context(1) from Changes focuses Tags", {"Context(1)"}, {"Redraw", "PrepareDiff"},
       {"view.focused_pane=context", "view.context_pane.tab=tags"}},
      {"Context(4) on Stashes shows Branches", {"Context(3)", "Context(4)"}, {"Redraw", "Redraw", "PrepareDiff"},
       {"view.context_pane.tab=branches"}},
      {"Context(5) on Branches shows Stashes", {"FocusPane(context)", "Context(5)"},
       {"Redraw", "PrepareDiff", "Redraw", "CancelDiff"}, {"view.context_pane.tab=stashes"}},
      {"Context(4) outside the Context pane", {"FocusPane(history)", "Context(4)"}, {"Redraw", "PrepareDiff"},
       {"view.focused_pane=history"}},
      {"Context(6) on Branches opens the prompt", {"FocusPane(context)", "Context(6)"},
       {"Redraw", "PrepareDiff", "Redraw"}, {"view.name_prompt=\"\""}},
      {"Escape at rest quits", {"Escape"}, {"Quit"}, {}},
      {"Suspend", {"Suspend"}, {"Suspend"}, {}},
      {"a wheel redraws and stays within what there is to scroll",
       {"Wheel(changes, vertical, -3)", "GotoPrefix", "Wheel(changes, vertical, 3)"},
       {"Redraw", "Redraw", "Redraw"}, {"view.scroll_offsets.changes=0,0", "view.pending_g=false"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    clean_with_refs(repo);
    AppHarness harness(repo);
    EXPECT_EQ(names(harness.apply(c.lines)), c.effects);
    Lines wanted;
    for (const auto& f : c.fields) wanted.push_back(f.substr(0, f.find('=')));
    EXPECT_EQ(harness.fields(wanted), c.fields);
  }
}

TEST(UpdateRoutes, EscapeQuitAndTheirConditions) {
  GitRepo repo;
  clean_with_refs(repo);
  {
    // A running fetch is cancelled before a dialog is closed.
    AppHarness harness(repo);
    app::App& app = harness.app();
    app::SyncSlot::Running running;
    running.summary.operation_id = 7;
    running.cancellation_unavailable = false;
    app.sync = {running};
    app.view.confirmation = app::ConfirmationDialog{
        {}, {}, {}, git::mutation::ConfirmationSubject{git::mutation::ConfirmationSubject::Mutation{}}, 0};
    EXPECT_EQ(harness.apply({"Escape"}),
              (Lines{"CancelFetch(path=\"" + repo.path().string() + "\", id=7)", "Redraw"}));
    EXPECT_EQ(app.view.status, "Fetch cancellation requested.");
    EXPECT_TRUE(app.view.confirmation.has_value());
    // A push must finish: Escape falls through to the fallback, which closes the dialog and
    // leaves the push running.
    std::get<app::SyncSlot::Running>(app.sync.value).cancellation_unavailable = true;
    EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
    EXPECT_FALSE(app.view.confirmation.has_value());
    EXPECT_TRUE(std::holds_alternative<app::SyncSlot::Running>(app.sync.value));
  }
  {
    // Quit while the focused pane's search is edited leaves every search input instead.
    AppHarness harness(repo);
    app::App& app = harness.app();
    app.view.changes_pane.search.input_active = true;
    app.view.history_pane.search.input_active = true;
    EXPECT_EQ(names(harness.apply({"Quit"})), Lines{"Redraw"});
    EXPECT_FALSE(app.view.changes_pane.search.input_active || app.view.history_pane.search.input_active);
    // Another pane's search being edited does not stop it.
    app.view.history_pane.search.input_active = true;
    EXPECT_EQ(harness.apply({"Quit"}), Lines{"Quit"});
    // A queued mutation stops both Quit and Escape.
    app.mutation = {app::MutationSlot::Queued{}};
    EXPECT_NE(harness.apply({"Quit"}), Lines{"Quit"});
    EXPECT_NE(harness.apply({"Escape"}), Lines{"Quit"});
  }
}

TEST(UpdateRoutes, QuitRefusedByARunningChangeSaysWhy) {
  GitRepo repo;
  clean_with_refs(repo);
  const auto fetch = [](bool must_finish) {
    app::SyncSlot::Running running;
    running.cancellation_unavailable = must_finish;
    return app::SyncSlot{running};
  };
  struct Case {
    const char* what;
    app::MutationSlot mutation;
    app::SyncSlot sync;
    Lines lines;
    std::string refusal;
  } cases[] = {
      {"q while a change is queued",
       {app::MutationSlot::Queued{}},
       {},
       {"Quit"},
       "A repository change is still running; quit again when it ends."},
      {"Ctrl-C while it runs",
       {app::MutationSlot::Running{}},
       {},
       {"Quit"},
       "A repository change is still running; quit again when it ends."},
      {"the palette's quit",
       {app::MutationSlot::Running{}},
       {},
       {"TogglePalette", "RunCommand(36)"},
       "A repository change is still running; quit again when it ends."},
      {"a fetch can be cancelled first",
       {},
       fetch(false),
       {"Quit"},
       "A fetch is still running; Esc cancels it, then quit again."},
      {"a push must finish", {}, fetch(true), {"Quit"}, "A synchronization is still running; quit again when it ends."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo);
    app::App& app = harness.app();
    app.mutation = c.mutation;
    app.sync = c.sync;
    const auto effects = harness.apply(c.lines);
    EXPECT_EQ(std::ranges::count(effects, "Quit"), 0);
    EXPECT_EQ(effects.back(), "Redraw");
    EXPECT_EQ(app.view.quit_refusal, c.refusal);
    EXPECT_FALSE(app.view.palette_open);
  }
  {
    // A dialog or an edited search is the reason first: Quit closes or leaves it, and says
    // nothing of the change.
    AppHarness harness(repo);
    app::App& app = harness.app();
    app.mutation = {app::MutationSlot::Running{}};
    app.view.changes_pane.search.input_active = true;
    EXPECT_EQ(names(harness.apply({"Quit"})), Lines{"Redraw"});
    EXPECT_EQ(app.view.quit_refusal, std::nullopt);
    // Escape dismisses the reason and touches nothing that runs.
    harness.apply({"Quit"});
    ASSERT_TRUE(app.view.quit_refusal.has_value());
    EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
    EXPECT_EQ(app.view.quit_refusal, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Running>(app.mutation.value));
  }
  {
    // The reason goes with the change, however it ends; then Quit quits.
    AppHarness harness(repo);
    app::App& app = harness.app();
    git::mutation::MutationRequest request;
    request.worktree_path = app.worktree_path;
    request.request_id = 3;
    app.mutation = {app::MutationSlot::Running{git::mutation::mutation_request_summary(request), {}}};
    harness.apply({"Quit"});
    ASSERT_TRUE(app.view.quit_refusal.has_value());
    app.apply(
        {app::Action::MutationFinished{{git::mutation::MutationTaskEvent::Finished{git::mutation::MutationOutcome::make(
            request, git::mutation::MutationFailureClass::Command, 1, "", false, "no", false)}}}});
    EXPECT_EQ(app.view.quit_refusal, std::nullopt);
    harness.apply({"Escape"});
    EXPECT_EQ(harness.apply({"Quit"}), Lines{"Quit"});
  }
}

TEST(UpdateRoutes, AFocusChangeThatMovesTheMasterPaneStartsOneGeneration) {
  GitRepo repo;
  repo.commit_file("src/main.rs", "fn main() {}\n", "init");
  repo.sh("echo more >> src/main.rs");
  AppHarness harness(repo, 120, 40);  // Split: master and Preview side by side
  app::App& app = harness.app();
  const auto start = app.view.layout_generation;
  harness.apply({"FocusPane(history)"});
  EXPECT_EQ(app.view.layout_generation, start + 1);
  // A redraw that moves nothing, a tick and a wheel start none.
  harness.apply({"SetStatus(\"x\")", "Tick", "Wheel(history, vertical, 3)", "FocusPane(history)"});
  EXPECT_EQ(app.view.layout_generation, start + 1);
  // The Preview keeps the same geometry in a Split frame: no new generation.
  harness.apply({"FocusPane(preview)"});
  EXPECT_EQ(app.view.layout_generation, start + 1);
}

}  // namespace
}  // namespace ovix::test
