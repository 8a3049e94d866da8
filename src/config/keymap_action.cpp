/*
 * Holds the fixed table that ties bindable action names to a kind and a parameter, and finds an
 * action by its name. The table is built at compile time, and the static assertions check its
 * size, its grouping by kind and the form of its names, so a bad edit stops the build. Both public
 * functions only read this table and need no set-up.
 */
#include "config/keymap_action.hpp"

#include <algorithm>

namespace ovix::config {

namespace {

using K = KeymapKind;

// Several names may lead to one action: "pane.next" and "route.next" both give CycleRoute 0. A
// name therefore fixes an action, but an action does not fix a name. A row too few leaves an empty
// name at the end, which the name check refuses.
constexpr std::array<BindableAction, kBindableActionCount> kActions{{
    {"motion.up", {K::Motion, 0}},
    {"motion.down", {K::Motion, 1}},
    {"motion.left", {K::Motion, 2}},
    {"motion.right", {K::Motion, 3}},
    {"motion.top", {K::Motion, 4}},
    {"motion.bottom", {K::Motion, 5}},
    {"motion.screen-top", {K::Motion, 6}},
    {"motion.screen-middle", {K::Motion, 7}},
    {"motion.screen-bottom", {K::Motion, 8}},
    {"motion.page-up", {K::Motion, 9}},
    {"motion.page-down", {K::Motion, 10}},
    {"pane.next", {K::CycleRoute, 0}},
    {"route.next", {K::CycleRoute, 0}},
    {"pane.previous", {K::CycleRoute, 1}},
    {"route.previous", {K::CycleRoute, 1}},
    {"route.changes", {K::FocusPane, 0}},
    {"pane.focus-changes", {K::FocusPane, 0}},
    {"route.detail", {K::FocusPane, 1}},
    {"pane.focus-preview", {K::FocusPane, 1}},
    {"route.history", {K::FocusPane, 2}},
    {"pane.focus-history", {K::FocusPane, 2}},
    {"route.repository", {K::FocusPane, 3}},
    {"pane.focus-context", {K::FocusPane, 3}},
    {"pane.navigate-left", {K::NavigatePane, 0}},
    {"pane.navigate-down", {K::NavigatePane, 1}},
    {"pane.navigate-up", {K::NavigatePane, 2}},
    {"pane.navigate-right", {K::NavigatePane, 3}},
    {"pane.resize-left", {K::ResizePane, 0}},
    {"pane.resize-down", {K::ResizePane, 1}},
    {"pane.resize-up", {K::ResizePane, 2}},
    {"pane.resize-right", {K::ResizePane, 3}},
    {"context.next", {K::Context, 4}},
    {"context.previous", {K::Context, 5}},
    {"context.create", {K::Context, 6}},
    {"context.delete", {K::Context, 7}},
    {"context.apply", {K::Context, 8}},
    {"operation.continue", {K::Operation, 0}},
    {"operation.abort", {K::Operation, 1}},
    {"operation.skip", {K::Operation, 2}},
    {"selection.activate", {K::Activate, 0}},
    {"selection.visual", {K::ToggleVisual, 0}},
    {"selection.toggle", {K::ToggleSelectionItem, 0}},
    {"selection.mutate", {K::Stage, 0}},
    {"mutation.discard", {K::Discard, 0}},
    {"mutation.commit", {K::Commit, 0}},
    {"mutation.amend", {K::Amend, 0}},
    {"sync.fetch", {K::Fetch, 0}},
    {"sync.pull", {K::Pull, 0}},
    {"sync.push", {K::Push, 0}},
    {"sync.force-push", {K::ForceWithLease, 0}},
    {"sync.interactive-credentials", {K::InteractiveCredentials, 0}},
    {"diff.open-or-switch", {K::OpenDiffTarget, 0}},
    {"diff.toggle-layout", {K::ToggleDiffLayout, 0}},
    {"diff.toggle-whole-file", {K::ToggleWholeFile, 0}},
    {"diff.toggle-whitespace", {K::ToggleWhitespace, 0}},
    {"diff.toggle-word-wrap", {K::ToggleWordWrap, 0}},
    {"diff.next-hunk", {K::Hunk, 0}},
    {"diff.previous-hunk", {K::Hunk, 1}},
    {"repository.refresh", {K::Refresh, 0}},
    {"search.open", {K::SearchOpen, 0}},
    {"search.next", {K::SearchStep, 0}},
    {"search.previous", {K::SearchStep, 1}},
    {"palette.open", {K::TogglePalette, 0}},
    {"clipboard.copy", {K::CopyIdentity, 0}},
    {"app.escape", {K::Escape, 0}},
    {"app.quit", {K::Quit, 0}},
    {"app.suspend", {K::Suspend, 0}},
}};

// Grouped by kind, every kind from 0 to 32 present.
constexpr bool kinds_in_order() {
  // `expected` is the lowest kind not seen yet. The first Motion row raises it to 1 and the other
  // ten equal expected - 1; the first CycleRoute row then raises it to 2. A skipped kind, or a
  // return to an earlier one, fails. Were the first row not kind 0, expected - 1 would wrap to a
  // huge value that no kind equals.
  std::size_t expected = 0;
  for (const auto& entry : kActions) {
    const auto kind = static_cast<std::size_t>(entry.action.kind);
    if (kind == expected) ++expected;
    else if (kind != expected - 1) return false;
  }
  // Catches kinds missing at the end: without the Suspend row the count would stop at 32 instead
  // of 33.
  return expected == kKeymapKindCount;
}

// Runs at compile time, so comparing all pairs of names costs nothing when the program runs.
constexpr bool names_unique_and_dotted() {
  for (std::size_t i = 0; i < kActions.size(); ++i) {
    const auto name = kActions[i].name;
    const auto dot = name.find('.');
    // Refuses a name without a dot, or whose first dot is its first or last character, so text
    // stands on both sides of it.
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return false;
    for (char c : name) {
      // Digits, capitals and underscores are refused too. Lookup is exact, so this keeps a single
      // spelling for each name.
      if (!((c >= 'a' && c <= 'z') || c == '.' || c == '-')) return false;
    }
    for (std::size_t j = i + 1; j < kActions.size(); ++j) {
      if (kActions[j].name == name) return false;
    }
  }
  return true;
}

// The array takes its size from kBindableActionCount, so this pins the constant itself: adding an
// action means changing the constant, this number and the table together.
static_assert(kActions.size() == 67);
static_assert(kinds_in_order(), "bindable actions must be grouped by kind, every kind present");
static_assert(names_unique_and_dotted(), "bindable action names must be unique, lower-case and dotted");

}  // namespace

// The table has static storage, so the reference stays valid for the whole run.
const std::array<BindableAction, kBindableActionCount>& bindable_actions() { return kActions; }

// A linear scan; as the names are proved unique above, the first match is the only one. An unknown
// name gives nothing, which apply_keymap turns into a refusal of the table.
std::optional<KeymapAction> lookup_keymap_action(std::string_view name) {
  const auto* found = std::find_if(kActions.begin(), kActions.end(), [&](const auto& e) { return e.name == name; });
  if (found == kActions.end()) return std::nullopt;
  return found->action;
}

}  // namespace ovix::config
