/*
 * Pins the table of action names that a keymap may bind. The first test compares
 * bindable_actions() entry by entry with a written-out list, then looks each name up again through
 * lookup_keymap_action(), so the list and the lookup cannot drift apart. The second feeds the
 * lookup near misses that must find nothing. Adding, renaming or reordering an action means
 * changing the expected list as well.
 */
#include "config/keymap_action.hpp"

#include <gtest/gtest.h>

namespace ovix::config {
namespace {

using K = KeymapKind;

// The whole table as users rely on it: name, kind, parameter.
TEST(KeymapActions, TheBindableNames) {
  // Order matters, since entries are compared by index. The parameter has a meaning only within
  // its kind: 1 is down for Motion but previous for CycleRoute. Some actions have two names, such
  // as pane.next and route.next, which must give the same kind and parameter. Context parameters
  // run from 4 to 8 here, not from 0.
  const std::vector<std::tuple<std::string_view, KeymapKind, int>> expected{
      {"motion.up", K::Motion, 0},
      {"motion.down", K::Motion, 1},
      {"motion.left", K::Motion, 2},
      {"motion.right", K::Motion, 3},
      {"motion.top", K::Motion, 4},
      {"motion.bottom", K::Motion, 5},
      {"motion.screen-top", K::Motion, 6},
      {"motion.screen-middle", K::Motion, 7},
      {"motion.screen-bottom", K::Motion, 8},
      {"motion.page-up", K::Motion, 9},
      {"motion.page-down", K::Motion, 10},
      {"pane.next", K::CycleRoute, 0},
      {"route.next", K::CycleRoute, 0},
      {"pane.previous", K::CycleRoute, 1},
      {"route.previous", K::CycleRoute, 1},
      {"route.changes", K::FocusPane, 0},
      {"pane.focus-changes", K::FocusPane, 0},
      {"route.detail", K::FocusPane, 1},
      {"pane.focus-preview", K::FocusPane, 1},
      {"route.history", K::FocusPane, 2},
      {"pane.focus-history", K::FocusPane, 2},
      {"route.repository", K::FocusPane, 3},
      {"pane.focus-context", K::FocusPane, 3},
      {"pane.navigate-left", K::NavigatePane, 0},
      {"pane.navigate-down", K::NavigatePane, 1},
      {"pane.navigate-up", K::NavigatePane, 2},
      {"pane.navigate-right", K::NavigatePane, 3},
      {"pane.resize-left", K::ResizePane, 0},
      {"pane.resize-down", K::ResizePane, 1},
      {"pane.resize-up", K::ResizePane, 2},
      {"pane.resize-right", K::ResizePane, 3},
      {"context.next", K::Context, 4},
      {"context.previous", K::Context, 5},
      {"context.create", K::Context, 6},
      {"context.delete", K::Context, 7},
      {"context.apply", K::Context, 8},
      {"operation.continue", K::Operation, 0},
      {"operation.abort", K::Operation, 1},
      {"operation.skip", K::Operation, 2},
      {"selection.activate", K::Activate, 0},
      {"selection.visual", K::ToggleVisual, 0},
      {"selection.toggle", K::ToggleSelectionItem, 0},
      {"selection.mutate", K::Stage, 0},
      {"mutation.discard", K::Discard, 0},
      {"mutation.commit", K::Commit, 0},
      {"mutation.amend", K::Amend, 0},
      {"sync.fetch", K::Fetch, 0},
      {"sync.pull", K::Pull, 0},
      {"sync.push", K::Push, 0},
      {"sync.force-push", K::ForceWithLease, 0},
      {"sync.interactive-credentials", K::InteractiveCredentials, 0},
      {"diff.open-or-switch", K::OpenDiffTarget, 0},
      {"diff.toggle-layout", K::ToggleDiffLayout, 0},
      {"diff.toggle-whole-file", K::ToggleWholeFile, 0},
      {"diff.toggle-whitespace", K::ToggleWhitespace, 0},
      {"diff.toggle-word-wrap", K::ToggleWordWrap, 0},
      {"diff.next-hunk", K::Hunk, 0},
      {"diff.previous-hunk", K::Hunk, 1},
      {"repository.refresh", K::Refresh, 0},
      {"search.open", K::SearchOpen, 0},
      {"search.next", K::SearchStep, 0},
      {"search.previous", K::SearchStep, 1},
      {"palette.open", K::TogglePalette, 0},
      {"clipboard.copy", K::CopyIdentity, 0},
      {"app.escape", K::Escape, 0},
      {"app.quit", K::Quit, 0},
      {"app.suspend", K::Suspend, 0},
  };
  // Has to stop the test on a mismatch, because the loop indexes both lists up to expected.size().
  ASSERT_EQ(bindable_actions().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, kind, parameter] = expected[i];
    // The table holds plain ints for easy reading; the cast avoids an implicit narrowing, which
    // braces do not allow.
    const KeymapAction action{kind, static_cast<std::uint8_t>(parameter)};
    // Labelled with the index, because a wrong name here usually means that an entry was inserted
    // or moved. The checks after it are labelled with the name.
    EXPECT_EQ(bindable_actions()[i].name, name) << i;
    EXPECT_EQ(bindable_actions()[i].action, action) << name;
    // Goes through the lookup instead of the index. If a name stood in the table twice with
    // different actions, the lookup could match only one of them and this check would fail for the
    // other.
    EXPECT_EQ(lookup_keymap_action(name), action) << name;
  }
  // Fixes the numeric value of the last entry's kind, Suspend, so renumbering the enumerators up
  // to it is noticed even though the comparisons by name above would still pass.
  EXPECT_EQ(static_cast<int>(bindable_actions().back().action.kind), 32);
}

TEST(KeymapActions, NamesCompareExactly) {
  // Each is close to a real name: other case, a space at either end, only one half of app.quit, an
  // extra character, or an underscore in place of the hyphen in pane.focus-preview. The lookup
  // must not trim, fold case or accept a prefix, and the empty name finds nothing.
  for (const char* name : {"App.Quit", "APP.QUIT", "app.quit ", " app.quit", "app", "quit", "", "app.", "motion.up2",
                           "pane.focus_preview"}) {
    EXPECT_FALSE(lookup_keymap_action(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace ovix::config
