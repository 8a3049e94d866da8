// Escape peels one layer per press, innermost first, on a loaded record.
#include <gtest/gtest.h>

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
  // (A bare status line does not stop Escape from quitting; the fallback alone removes it.)
  EXPECT_TRUE(app.escape_generic());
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

}  // namespace
}  // namespace ovix::test
