// Escape peels one layer per press, innermost first, on a loaded record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

TEST(UpdateEscape, OneLayerPerPress) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo b > b.txt");
  AppHarness harness(repo);
  auto& app = harness.app();
  auto& changes = app.view.changes_pane;

  harness.apply({"SearchOpen", "SearchChar('b')"});
  changes.selection.selected = {TreeRow{RowKind::File, "a.txt"}};
  changes.selection.visual = true;
  changes.selection.anchor = TreeRow{RowKind::File, "a.txt"};
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_FALSE(changes.search.input_active);
  EXPECT_EQ(changes.search.query, "b");
  harness.apply({"Escape"});
  EXPECT_EQ(changes.search.query, "");
  EXPECT_TRUE(changes.search.matches.empty());
  EXPECT_EQ(changes.selection.selected.size(), 1u);
  harness.apply({"Escape"});
  EXPECT_TRUE(changes.selection.selected.empty());
  EXPECT_FALSE(changes.selection.visual);
  EXPECT_FALSE(changes.selection.anchor.has_value());
  EXPECT_EQ(changes.cursor, (TreeRow{RowKind::File, "b.txt"}));  // the cursor stays
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Quit"});
}

TEST(UpdateEscape, OverlaysSlotsAndThePreview) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  AppHarness harness(repo);
  auto& app = harness.app();
  auto& view = app.view;

  // The push picker over a confirmation: filter editing, then the picker, then the dialog.
  view.confirmation = app::ConfirmationDialog{{}, {}, {}, {git::mutation::ConfirmationSubject::Mutation{}}};
  app.pending_confirmation.value = app::PendingConfirmation::AmendComposer{};
  view.push_picker = app::PushDestinationPicker{};
  view.push_picker->filter_editing = true;
  harness.apply({"Escape"});
  ASSERT_TRUE(view.push_picker.has_value());
  EXPECT_FALSE(view.push_picker->filter_editing);
  harness.apply({"Escape"});
  EXPECT_FALSE(view.push_picker.has_value());
  EXPECT_TRUE(view.confirmation.has_value());
  harness.apply({"Escape"});
  EXPECT_FALSE(view.confirmation.has_value());
  EXPECT_TRUE(std::holds_alternative<app::PendingConfirmation::None>(app.pending_confirmation.value));

  // A finished mutation goes idle and its dialog scrolls back; a running one stays.
  app.mutation.value = app::MutationSlot::Failed{};
  view.failure_scroll = 7;
  view.status = "kept for the next press";
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Idle>(app.mutation.value));
  EXPECT_EQ(view.failure_scroll, 0);
  EXPECT_TRUE(view.status.has_value());
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_FALSE(view.status.has_value());
  app.mutation.value = app::MutationSlot::Running{};
  harness.app().escape_generic();
  EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Running>(app.mutation.value));
  app.mutation.value = app::MutationSlot::Idle{};

  // The Preview with nothing to clear gives the focus back to the route's master pane.
  harness.apply({"FocusPane(history)", "FocusPane(preview)"});
  EXPECT_EQ(harness.apply({"Escape"}).front(), "Redraw");
  EXPECT_EQ(view.focused_pane, app::Pane::History);

  // Only a count left: handled once; then nothing at all.
  view.count_prefix = {true, 3};
  EXPECT_TRUE(app.escape_generic());
  EXPECT_FALSE(view.count_prefix.present);
  EXPECT_FALSE(app.escape_generic());
  view.pending_g = true;
  EXPECT_TRUE(app.escape_generic());
  EXPECT_FALSE(view.pending_g);
}

// Every message the status row can show is a layer of its own: the first Escape removes it and
// leaves the program running, the next one at rest quits. A message from a key that was refused
// is what a user dismisses before anything else, so a draft kept in memory outlives it.
TEST(UpdateEscape, AMessageIsClearedBeforeEscapeQuits) {
  const auto nothing_staged = [](GitRepo& repo) { repo.commit_file("a.txt", "a\n", "init"); };
  const auto with_stash = [](GitRepo& repo) {
    repo.commit_file("a.txt", "a\n", "init");
    repo.sh("echo b >> a.txt && git stash push -q -m wip");
  };
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> fixture;
    Lines lines;  // after these the message shows
    std::function<void(app::App&)> prepare = {};
    std::function<bool(const app::App&)> shown = [](const app::App& app) { return app.view.status.has_value(); };
  } cases[] = {
      {"a commit with nothing staged", nothing_staged, {"Commit"}},
      {"an amend with no commit to amend", [](GitRepo& repo) { repo.sh("echo a > a && git add a"); }, {"Amend"}},
      {"deleting the current branch", nothing_staged, {"FocusPane(context)", "Context(branches)", "Context(delete)"}},
      {"dropping a stash", with_stash, {"FocusPane(context)", "Context(stashes)", "Context(delete)"}},
      {"creating a tag", nothing_staged, {"FocusPane(context)", "Context(tags)", "Context(create)"}},
      {"trusting the repository's configuration",
       nothing_staged,
       {"Trust", "Confirm"},
       [](app::App& app) {
         app.config.repository_config =
             config::RepositoryConfigUntrusted{"/canon/repo", "/canon/repo/.ovix.toml", true};
       }},
      {"a finished change",
       nothing_staged,
       {},
       [](app::App& app) { app.mutation = {app::MutationSlot::Succeeded{}}; },
       [](const app::App& app) { return !std::holds_alternative<app::MutationSlot::Idle>(app.mutation.value); }},
      {"a failed change",
       nothing_staged,
       {},
       [](app::App& app) { app.mutation = {app::MutationSlot::Failed{}}; },
       [](const app::App& app) { return !std::holds_alternative<app::MutationSlot::Idle>(app.mutation.value); }},
      {"a finished synchronization",
       nothing_staged,
       {},
       [](app::App& app) { app.sync = {app::SyncSlot::Succeeded{}}; },
       [](const app::App& app) { return !std::holds_alternative<app::SyncSlot::Idle>(app.sync.value); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo("-b main");
    c.fixture(repo);
    AppHarness harness(repo);
    auto& app = harness.app();
    if (c.prepare) c.prepare(app);
    harness.apply(c.lines);
    ASSERT_TRUE(c.shown(app));
    const auto pane = app.view.focused_pane;
    EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
    EXPECT_FALSE(c.shown(app));
    EXPECT_EQ(app.view.focused_pane, pane);
    EXPECT_EQ(harness.apply({"Escape"}), Lines{"Quit"});
  }
}

// A refused commit keeps its draft; the refusal of the next key and the failed commit each take
// one Escape, and the draft is still there for the composer.
TEST(UpdateEscape, ARefusalOverAFailedCommitKeepsTheDraft) {
  GitRepo repo("-b main");
  repo.commit_file("a.txt", "a\n", "init");
  AppHarness harness(repo);
  auto& app = harness.app();
  app.submitted_messages.commit = app::composer::SubmittedMessage{app::composer::TextField{{"Add the file"}},
                                                                  app::composer::TextField{{"Because."}}};
  app.mutation = {app::MutationSlot::Failed{}};
  harness.apply({"FocusPane(context)", "Context(branches)", "Context(delete)"});
  ASSERT_EQ(app.view.status, "The current branch cannot be deleted.");
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_FALSE(app.view.status.has_value());
  EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Idle>(app.mutation.value));
  ASSERT_TRUE(app.submitted_messages.commit.has_value());
  EXPECT_EQ(app.submitted_messages.commit->title.lines, Lines{"Add the file"});
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Quit"});
}

}  // namespace
}  // namespace ovix::test
