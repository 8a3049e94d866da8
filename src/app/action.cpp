/*
 * Turns an action's tag into its printable name, and decides when two repository load results are
 * equal. Names come from a table indexed by tag, so its order has to follow the payload variant.
 * Equality checks the cheap fields first, then hands two successful outcomes to a helper that
 * looks inside the load.
 */
#include "app/action.hpp"

#include <array>

#include "app/compiled_variant_members.hpp"

namespace ovix::app {

// Explicit instantiation: the member definitions included above are compiled for this payload list
// here.
template struct CompiledVariant<actions::Payloads>;

namespace {

// A surplus name fails to compile, but a missing one leaves an empty last entry.
constexpr std::array<std::string_view, Action::kCount> kNames = {
    "Digit", "Motion", "GotoPrefix", "PreviousRouteChord", "CycleRoute", "FocusPane", "NavigatePane",
    "CollapseOrExpand", "ResizePane", "StepDivider", "DragDivider", "SelectChange", "SelectHunk", "SelectCommit",
    "SelectCommitFile", "ToggleCommitFiles", "SelectBranch", "SelectTag", "SelectStash", "SelectStashFile",
    "ToggleStashFiles", "SelectRemote", "ChooseRemote", "ChoosePushDestination", "ToggleVisual",
    "ToggleSelectionItem", "Stage", "Discard", "Commit", "Amend", "Fetch", "Pull", "Push", "ForceWithLease",
    "InteractiveCredentials", "Operation", "Context", "TextInput", "Composer", "Confirm", "Activate",
    "OpenDiffTarget", "ToggleDiffLayout", "ToggleWholeFile", "ToggleWhitespace", "ToggleWordWrap", "Hunk", "Refresh",
    "SearchOpen", "SearchChar", "SearchBackspace", "SearchSubmit", "SearchStep", "TogglePalette", "OpenPaneCommands",
    "RunCommand", "Hover", "Trust", "CopyIdentity", "SetStatus", "Escape", "Quit", "Suspend", "Resize", "Wheel",
    "ScrollTo", "Tick", "RepositoryLoaded", "RepositoryDiscovered", "HistoryPageLoaded", "CommitDetailsLoaded", "CommitFilesLoaded",
    "RefsLoaded", "RemotesLoaded", "DiffPrepared", "MutationFinished", "SyncFinished", "ConfigLoaded",
    "PreviewPreferencesSaved", "PathIdentityRead", "RepositoryLocated",
};
// These pin a few positions, so a name inserted or dropped before one of them stops the build; a
// swap between unpinned neighbours still compiles.
static_assert(kNames[tag_of<Action::Tick>] == "Tick");
static_assert(kNames[tag_of<Action::RepositoryLoaded>] == "RepositoryLoaded");
static_assert(kNames[tag_of<Action::PreviewPreferencesSaved>] == "PreviewPreferencesSaved");
static_assert(kNames[tag_of<Action::PathIdentityRead>] == "PathIdentityRead");

bool same_load(const model::RepositoryLoad& a, const model::RepositoryLoad& b) {
  // With equal indexes, the std::get calls on b below cannot throw.
  if (a.value.index() != b.value.index()) return false;
  if (const auto* bare = std::get_if<model::RepositoryLoad::Bare>(&a.value)) {
    return bare->discovery == std::get<model::RepositoryLoad::Bare>(b.value).discovery;
  }
  if (const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&a.value)) {
    return ready->context == std::get<model::RepositoryLoad::Ready>(b.value).context;
  }
  // Any other alternative is equal by kind alone.
  return true;
}

}  // namespace

// Tags run from 0 to 80, so 81 gives an empty view.
std::string_view action_name(std::uint8_t tag) { return tag < kNames.size() ? kNames[tag] : std::string_view(); }

namespace actions {
bool operator==(const RepositoryLoaded& a, const RepositoryLoaded& b) {
  if (a.worktree != b.worktree || a.request_id != b.request_id) return false;
  // After this both sides hold a value or both an error, so testing a alone suffices.
  if (a.outcome.has_value() != b.outcome.has_value()) return false;
  return a.outcome ? same_load(*a.outcome, *b.outcome) : a.outcome.error() == b.outcome.error();
}
}  // namespace actions

}  // namespace ovix::app
