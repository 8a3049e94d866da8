#include "app/palette_command.hpp"

#include <bitset>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/action.hpp"

namespace ovix::app {

namespace {

using P = PaletteCommand;
using git::repository::OperationAction;

// Action tags of the commands' actions.
constexpr std::uint8_t kFocusPane = 5;
constexpr std::uint8_t kToggleVisual = 24;
constexpr std::uint8_t kToggleSelectionItem = 25;
constexpr std::uint8_t kStage = 26;
constexpr std::uint8_t kDiscard = 27;
constexpr std::uint8_t kCommit = 28;
constexpr std::uint8_t kAmend = 29;
constexpr std::uint8_t kFetch = 30;
constexpr std::uint8_t kPull = 31;
constexpr std::uint8_t kPush = 32;
constexpr std::uint8_t kForceWithLease = 33;
constexpr std::uint8_t kInteractiveCredentials = 34;
constexpr std::uint8_t kOperation = 35;
constexpr std::uint8_t kContext = 36;
constexpr std::uint8_t kActivate = 40;
constexpr std::uint8_t kOpenDiffTarget = 41;
constexpr std::uint8_t kToggleDiffLayout = 42;
constexpr std::uint8_t kToggleWholeFile = 43;
constexpr std::uint8_t kToggleWhitespace = 44;
constexpr std::uint8_t kToggleWordWrap = 45;
constexpr std::uint8_t kHunk = 46;
constexpr std::uint8_t kRefresh = 47;
constexpr std::uint8_t kSearchOpen = 48;
constexpr std::uint8_t kTrust = 57;
constexpr std::uint8_t kCopyIdentity = 58;
constexpr std::uint8_t kQuit = 61;
constexpr std::uint8_t kSuspend = 62;

// Parameters: panes, hunk steps, Context commands, operation actions.
constexpr std::uint8_t kPaneChanges = 0, kPaneHistory = 2, kPaneContext = 3;
constexpr std::uint8_t kStepNext = 0, kStepPrevious = 1;
constexpr std::uint8_t kNextTab = 4, kPreviousTab = 5, kCreate = 6, kDelete = 7, kApply = 8;

constexpr CommandAction plain(std::uint8_t tag) { return {tag, std::nullopt}; }
constexpr CommandAction with(std::uint8_t tag, std::uint8_t payload) { return {tag, payload}; }

constexpr std::array<CommandInfo, kPaletteCommandCount> kCommands{{
    {P::OpenChanges, "OpenChanges", "1", "Changes", "Open Changes route", with(kFocusPane, kPaneChanges)},
    {P::OpenHistory, "OpenHistory", "2", "History", "Open History route", with(kFocusPane, kPaneHistory)},
    {P::OpenRepository, "OpenRepository", "3", "Repository", "Open current repository collection",
     with(kFocusPane, kPaneContext)},
    {P::Search, "Search", "/", "Search", "Search focused pane", plain(kSearchOpen)},
    {P::Refresh, "Refresh", "r", "Refresh", "Refresh repository", plain(kRefresh)},
    {P::Activate, "Activate", "Enter", "Open", "Open or activate selection", plain(kActivate)},
    {P::Visual, "Visual", "v", "Visual", "Start or stop visual selection", plain(kToggleVisual)},
    {P::ToggleItem, "ToggleItem", "Space", "Select", "Toggle selection item", plain(kToggleSelectionItem)},
    {P::Stage, "Stage", "s", "Stage/Unstage", "Stage or unstage selection", plain(kStage)},
    {P::Discard, "Discard", "D", "Discard", "Discard selection with confirmation", plain(kDiscard)},
    {P::Commit, "Commit", "c", "Commit", "Commit staged changes", plain(kCommit)},
    {P::Amend, "Amend", "A", "Amend", "Amend HEAD with confirmation", plain(kAmend)},
    {P::DiffTarget, "DiffTarget", "d", "Target", "Open or switch diff target", plain(kOpenDiffTarget)},
    {P::ToggleLayout, "ToggleLayout", "i", "Layout", "Toggle unified/intraline diff", plain(kToggleDiffLayout)},
    {P::ToggleWholeFile, "ToggleWholeFile", "o", "Whole file", "Toggle patch/whole-file diff",
     plain(kToggleWholeFile)},
    {P::ToggleWhitespace, "ToggleWhitespace", "w", "Whitespace", "Toggle exact/ignored whitespace review",
     plain(kToggleWhitespace)},
    {P::ToggleWrap, "ToggleWrap", "z", "Wrap", "Toggle preview word wrap", plain(kToggleWordWrap)},
    {P::PreviousHunk, "PreviousHunk", "[", "Prev hunk", "Previous diff hunk", with(kHunk, kStepPrevious)},
    {P::NextHunk, "NextHunk", "]", "Next hunk", "Next diff hunk", with(kHunk, kStepNext)},
    {P::PreviousCollection, "PreviousCollection", "[", "Prev section", "Previous repository collection route",
     with(kContext, kPreviousTab)},
    {P::NextCollection, "NextCollection", "]", "Next section", "Next repository collection route",
     with(kContext, kNextTab)},
    {P::Create, "Create", "a", "Create", "Create branch or stash", with(kContext, kCreate)},
    {P::Delete, "Delete", "x", "Delete", "Delete selected branch with confirmation", with(kContext, kDelete)},
    {P::ApplyStash, "ApplyStash", "e", "Apply", "Apply selected stash by object ID", with(kContext, kApply)},
    // Pull on the Stashes tab applies the selected stash and keeps it.
    {P::ApplyStashRetain, "ApplyStashRetain", "p", "Safe apply", "Safely apply stash by object ID and retain it",
     plain(kPull)},
    {P::Fetch, "Fetch", "f", "Fetch", "Fetch selected remote", plain(kFetch)},
    {P::Pull, "Pull", "p", "Pull", "Pull configured upstream", plain(kPull)},
    {P::PushDestination, "PushDestination", "P", "Push", "Choose push destination", plain(kPush)},
    {P::ForceWithLease, "ForceWithLease", "F", "Force push", "Force-with-lease after rejection",
     plain(kForceWithLease)},
    {P::CredentialHandoff, "CredentialHandoff", "I", "Credentials", "Retry with explicit terminal credential handoff",
     plain(kInteractiveCredentials)},
    {P::Continue, "Continue", "C", "Cont.", "Continue repository operation",
     with(kOperation, static_cast<std::uint8_t>(OperationAction::Continue))},
    {P::Abort, "Abort", "X", "Abort", "Abort repository operation",
     with(kOperation, static_cast<std::uint8_t>(OperationAction::Abort))},
    {P::Skip, "Skip", "S", "Skip", "Skip repository operation step",
     with(kOperation, static_cast<std::uint8_t>(OperationAction::Skip))},
    {P::Copy, "Copy", "y", "Copy", "Copy focused identity to clipboard", plain(kCopyIdentity)},
    {P::Trust, "Trust", "t", "Trust", "Trust exact canonical repository config", plain(kTrust)},
    {P::Suspend, "Suspend", "Ctrl-z", "Suspend", "Suspend ovix", plain(kSuspend)},
    {P::Quit, "Quit", "q", "Quit", "Quit ovix", plain(kQuit)},
}};

constexpr bool rows_in_id_order() {
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
  return true;
}
static_assert(rows_in_id_order(), "command rows must sit at their id");
static_assert(static_cast<std::size_t>(P::Quit) + 1 == kPaletteCommandCount);

// Keeps the first occurrence of every id, in order.
CommandList without_repeats(const CommandList& list) {
  std::bitset<kPaletteCommandCount> seen;
  CommandList out;
  out.reserve(list.size());
  for (PaletteCommand id : list) {
    auto bit = static_cast<std::size_t>(id);
    if (seen.test(bit)) continue;
    seen.set(bit);
    out.push_back(id);
  }
  return out;
}

void append(CommandList& out, const CommandList& more) { out.insert(out.end(), more.begin(), more.end()); }

void append_operation_commands(CommandList& out, const git::repository::OperationActions& allowed) {
  if (allowed.contains(OperationAction::Continue)) out.push_back(P::Continue);
  if (allowed.contains(OperationAction::Abort)) out.push_back(P::Abort);
  if (allowed.contains(OperationAction::Skip)) out.push_back(P::Skip);
}

// Whether the action of each tag carries no payload.
template <std::size_t... I>
constexpr std::array<bool, Action::kCount> plain_tags(std::index_sequence<I...>) {
  return {std::is_empty_v<std::variant_alternative_t<I, Action::Value>>...};
}
constexpr auto kPlainTags = plain_tags(std::make_index_sequence<Action::kCount>{});

// The payload-less action of a tag; the table below checks that each command's tag is one.
template <std::size_t... I>
constexpr std::array<Action (*)(), Action::kCount> plain_makers(std::index_sequence<I...>) {
  return {[]() -> Action {
    using Alternative = std::variant_alternative_t<I, Action::Value>;
    if constexpr (std::is_empty_v<Alternative>) {
      return Action{Alternative{}};
    } else {
      return Action{};  // never asked: the row's tag is checked at compile time
    }
  }...};
}
constexpr auto kPlainMakers = plain_makers(std::make_index_sequence<Action::kCount>{});

// The tags whose one-byte parameter is a payload; every other command action has no parameter.
constexpr bool takes_parameter(std::uint8_t tag) {
  return tag == kFocusPane || tag == kHunk || tag == kContext || tag == kOperation;
}

constexpr bool actions_are_makeable() {
  for (const CommandInfo& row : kCommands) {
    if (row.action.tag > Action::kLastUserTag) return false;
    if (takes_parameter(row.action.tag) ? !row.action.payload : row.action.payload || !kPlainTags[row.action.tag])
      return false;
  }
  return true;
}
static_assert(actions_are_makeable(), "a command's action must be a user action with its parameter, if any");
static_assert(Action::FocusPane::kTag == kFocusPane && Action::Hunk::kTag == kHunk &&
              Action::Context::kTag == kContext && Action::Operation::kTag == kOperation);

}  // namespace

Action palette_row_action(PaletteCommand id) {
  const CommandAction& action = command_info(id).action;
  const std::uint8_t parameter = action.payload.value_or(0);
  switch (action.tag) {
    case kFocusPane:
      return Action{Action::FocusPane{static_cast<Pane>(parameter)}};
    case kHunk:
      return Action{Action::Hunk{static_cast<Step>(parameter)}};
    case kContext:
      return Action{Action::Context{static_cast<ContextCommand>(parameter)}};
    case kOperation:
      return Action{Action::Operation{static_cast<OperationAction>(parameter)}};
    default:
      return kPlainMakers[action.tag]();
  }
}

std::span<const CommandInfo> command_table() { return kCommands; }

const CommandInfo& command_info(PaletteCommand id) { return kCommands[static_cast<std::size_t>(id)]; }

std::string_view footer_label(PaletteCommand id, Pane pane, ContextTab tab) {
  const bool context = pane == Pane::Context;
  switch (id) {
    case P::Activate:
      if (pane == Pane::Preview || pane == Pane::History) return "Preview";
      if (!context) break;
      switch (tab) {
        case ContextTab::Branches:
          return "Switch";
        case ContextTab::Remotes:
          return "Fetch";
        case ContextTab::Tags:
        case ContextTab::Stashes:
          return "Preview";
      }
      break;
    case P::Create:
      if (context && tab == ContextTab::Branches) return "New branch";
      if (context && tab == ContextTab::Stashes) return "New stash";
      break;
    case P::Delete:
      if (context) return "Delete branch";
      break;
    case P::ApplyStash:
      if (context) return "Apply stash";
      break;
    case P::ApplyStashRetain:
      if (context) return "Apply & keep";
      break;
    default:
      break;
  }
  return command_info(id).footer_label;
}

CommandList pane_commands(Pane pane, ContextTab tab) {
  switch (pane) {
    case Pane::Changes:
      return {P::Activate, P::Visual, P::ToggleItem, P::Stage, P::Discard, P::Commit, P::Amend};
    case Pane::Preview:
      return {P::DiffTarget, P::ToggleLayout, P::ToggleWhitespace, P::ToggleWrap, P::PreviousHunk,
              P::NextHunk,   P::Stage,        P::Discard,          P::ToggleWholeFile};
    case Pane::History:
      return {P::Activate, P::Visual, P::ToggleLayout, P::ToggleWhitespace, P::ToggleWrap, P::ToggleWholeFile};
    case Pane::Context:
      break;
  }
  switch (tab) {
    case ContextTab::Branches:
      return {P::Activate, P::Create, P::Delete, P::PreviousCollection, P::NextCollection};
    case ContextTab::Tags:
      return {P::Activate, P::PreviousCollection, P::NextCollection};
    case ContextTab::Remotes:
      return {P::PreviousCollection, P::NextCollection};
    case ContextTab::Stashes:
      return {P::Activate, P::Create, P::ApplyStash, P::PreviousCollection, P::NextCollection};
  }
  return {};
}

CommandList sync_commands(Pane pane, ContextTab tab, const SyncSlot& sync, bool include_fetch) {
  CommandList out;
  if (include_fetch) out.push_back(P::Fetch);
  out.push_back(pane == Pane::Context && tab == ContextTab::Stashes ? P::ApplyStashRetain : P::Pull);
  out.push_back(P::PushDestination);
  const auto* failed = std::get_if<SyncSlot::Failed>(&sync.value);
  if (failed == nullptr) return out;
  const git::GitFailureKind& kind = failed->outcome.failure_kind;
  const git::PushRejection* rejection = kind.rejection();
  if (rejection != nullptr && rejection->kind() == git::PushRejection::Kind::NonFastForward) {
    out.push_back(P::ForceWithLease);
  } else if (kind.kind() == git::GitFailureKind::Kind::CredentialsRequired ||
             kind.kind() == git::GitFailureKind::Kind::SshHostVerificationRequired) {
    out.push_back(P::CredentialHandoff);
  }
  return out;
}

CommandList available_commands(Pane pane, ContextTab tab, bool trust_pending,
                               const git::repository::OperationActions& allowed, const SyncSlot& sync) {
  CommandList out;
  if (trust_pending) out.push_back(P::Trust);
  append(out, sync_commands(pane, tab, sync, true));
  append(out, pane_commands(pane, tab));
  if (pane == Pane::Context) append_operation_commands(out, allowed);
  append(out, {P::Search, P::Refresh, P::Copy, P::OpenChanges, P::OpenHistory, P::OpenRepository, P::Quit});
  out.push_back(P::Suspend);
  return without_repeats(out);
}

CommandList footer_commands(Pane focused, ContextTab tab, const git::repository::OperationActions& allowed,
                            const SyncSlot& sync) {
  CommandList out;
  if (focused == Pane::Context) append_operation_commands(out, allowed);
  const bool fetch = focused == Pane::Context && tab == ContextTab::Remotes;
  CommandList rest = sync_commands(focused, tab, sync, fetch);
  append(rest, pane_commands(focused, tab));
  append(out, without_repeats(rest));
  return out;
}

bool trust_pending(const config::ConfigState& config) {
  const auto* untrusted = std::get_if<config::RepositoryConfigUntrusted>(&config.repository_config);
  return untrusted != nullptr && untrusted->trust_possible;
}

}  // namespace ovix::app
