/*
 * Turns each palette command into the key, texts and action it stands for, and works out which
 * commands a pane offers. A constexpr table indexed by command id holds the static data, and
 * compile-time checks tie its order and payloads to the code that reads it. The list builders join
 * shorter lists: synchronisation commands come from the last sync result, pane commands from the
 * pane and tab, and operation commands from the allowed set. None of this keeps state between
 * calls, so a list reflects only its arguments and has to be rebuilt when they change.
 */
#include "app/palette_command.hpp"

#include <bitset>
#include <utility>
#include <variant>

#include "app/action.hpp"

namespace ovix::app {

namespace {

using P = PaletteCommand;
using git::repository::OperationAction;

// Action tags of the commands' actions.
using A = Action;
// These tags double as indexes: plain_action builds the alternative of Action::Value at position
// tag, so a tag has to equal its type's position there. Taking them from tag_of keeps them in step
// when alternatives are reordered.
constexpr std::uint8_t kFocusPane = tag_of<A::FocusPane>;
constexpr std::uint8_t kToggleVisual = tag_of<A::ToggleVisual>;
constexpr std::uint8_t kToggleSelectionItem = tag_of<A::ToggleSelectionItem>;
constexpr std::uint8_t kStage = tag_of<A::Stage>;
constexpr std::uint8_t kDiscard = tag_of<A::Discard>;
constexpr std::uint8_t kCommit = tag_of<A::Commit>;
constexpr std::uint8_t kAmend = tag_of<A::Amend>;
constexpr std::uint8_t kFetch = tag_of<A::Fetch>;
constexpr std::uint8_t kPull = tag_of<A::Pull>;
constexpr std::uint8_t kPush = tag_of<A::Push>;
constexpr std::uint8_t kForceWithLease = tag_of<A::ForceWithLease>;
constexpr std::uint8_t kInteractiveCredentials = tag_of<A::InteractiveCredentials>;
constexpr std::uint8_t kOperation = tag_of<A::Operation>;
constexpr std::uint8_t kContext = tag_of<A::Context>;
constexpr std::uint8_t kActivate = tag_of<A::Activate>;
constexpr std::uint8_t kOpenDiffTarget = tag_of<A::OpenDiffTarget>;
constexpr std::uint8_t kToggleDiffLayout = tag_of<A::ToggleDiffLayout>;
constexpr std::uint8_t kToggleWholeFile = tag_of<A::ToggleWholeFile>;
constexpr std::uint8_t kToggleWhitespace = tag_of<A::ToggleWhitespace>;
constexpr std::uint8_t kToggleWordWrap = tag_of<A::ToggleWordWrap>;
constexpr std::uint8_t kHunk = tag_of<A::Hunk>;
constexpr std::uint8_t kRefresh = tag_of<A::Refresh>;
constexpr std::uint8_t kSearchOpen = tag_of<A::SearchOpen>;
constexpr std::uint8_t kTrust = tag_of<A::Trust>;
constexpr std::uint8_t kCopyIdentity = tag_of<A::CopyIdentity>;
constexpr std::uint8_t kQuit = tag_of<A::Quit>;
constexpr std::uint8_t kSuspend = tag_of<A::Suspend>;

// Parameters: panes, hunk steps, Context commands.
constexpr std::uint8_t byte(auto value) { return static_cast<std::uint8_t>(value); }
// Enum values are narrowed to a byte here and cast back to the same enum in palette_row_action, so
// the tag alone decides how a payload byte is read. Under kFocusPane, for instance, byte 3 is
// Pane::Context.
constexpr std::uint8_t kPaneChanges = byte(Pane::Changes), kPaneHistory = byte(Pane::History),
                       kPaneContext = byte(Pane::Context);
constexpr std::uint8_t kStepNext = byte(Step::Next), kStepPrevious = byte(Step::Previous);
constexpr std::uint8_t kNextTab = byte(ContextCommand::NextTab), kPreviousTab = byte(ContextCommand::PreviousTab),
                       kCreate = byte(ContextCommand::Create), kDelete = byte(ContextCommand::Delete),
                       kApply = byte(ContextCommand::Apply);

// An empty payload is what sends palette_row_action down the plain_action path. It differs from a
// payload of 0, which is a real value such as Pane::Changes.
constexpr CommandAction plain(std::uint8_t tag) { return {tag, std::nullopt}; }
constexpr CommandAction with(std::uint8_t tag, std::uint8_t payload) { return {tag, payload}; }

// Keys are not unique across rows: "p" belongs to both Pull and ApplyStashRetain, "[" to both
// PreviousHunk and PreviousCollection. The list builders never put both of such a pair into one
// list, because sync_commands picks one of the first two, and the Preview and Context panes each
// take one of the others. A new command that reuses a key needs the same separation.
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

// A forgotten row is caught too: the array keeps its full size, the missing tail is
// value-initialised with id 0, and 0 does not match that position.
constexpr bool rows_in_id_order() {
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
  return true;
}
static_assert(rows_in_id_order(), "command rows must sit at their id");
// Quit has to stay the last enumerator. A command added after it, or a count left unchanged after
// an insertion, stops the build here.
static_assert(static_cast<std::size_t>(P::Quit) + 1 == kPaletteCommandCount);

// Commands stand for user actions, and only these take the one-byte parameter; palette_row_action
// builds them.
constexpr bool payloads_only_where_taken() {
  for (const auto& row : kCommands) {
    const std::uint8_t tag = row.action.tag;
    const bool takes = tag == kFocusPane || tag == kHunk || tag == kContext || tag == kOperation;
    // The inequality rejects both mistakes, a payload on an action that takes none and a missing
    // one on an action that needs it. The tag bound matters because plain_action indexes its table
    // with the tag unchecked.
    if (row.action.payload.has_value() != takes || tag > Action::kLastUserTag) return false;
  }
  return true;
}
static_assert(payloads_only_where_taken());

// The payload-less action of each user tag.
template <std::size_t... I>
Action plain_action(std::uint8_t tag, std::index_sequence<I...>) {
  // The tag is known only at run time while in_place_index needs a constant, so one captureless
  // lambda is made per index and the tag selects among them. Each alternative up to the last user
  // tag must therefore be constructible without arguments, even those that are built with a
  // payload elsewhere.
  static constexpr std::array<Action (*)(), sizeof...(I)> kMake = {
      +[] { return Action{Action::Value{std::in_place_index<I>}}; }...};
  return kMake[tag]();
}

// Keeps the first occurrence of every id, in order.
CommandList without_repeats(const CommandList& list) {
  // One bit per command id replaces a search through the output, so the cost stays linear in the
  // list's length.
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

// The two lists must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(CommandList& out, const CommandList& more) { out.insert(out.end(), more.begin(), more.end()); }

void append_operation_commands(CommandList& out, const git::repository::OperationActions& allowed) {
  // The order is fixed here as Continue, Abort, Skip, whatever order the allowed set has. An empty
  // set adds nothing.
  if (allowed.contains(OperationAction::Continue)) out.push_back(P::Continue);
  if (allowed.contains(OperationAction::Abort)) out.push_back(P::Abort);
  if (allowed.contains(OperationAction::Skip)) out.push_back(P::Skip);
}

}  // namespace

std::span<const CommandInfo> command_table() { return kCommands; }

Action palette_row_action(PaletteCommand id) {
  const CommandAction& command = command_info(id).action;
  // The sequence runs from 0 to kLastUserTag inclusive, hence the + 1, so each tag the static
  // check admits has an entry.
  if (!command.payload) return plain_action(command.tag, std::make_index_sequence<Action::kLastUserTag + 1>{});
  const std::uint8_t payload = *command.payload;
  switch (command.tag) {
    case kFocusPane:
      return {Action::FocusPane{static_cast<Pane>(payload)}};
    case kHunk:
      return {Action::Hunk{static_cast<Step>(payload)}};
    case kContext:
      return {Action::Context{static_cast<ContextCommand>(payload)}};
    // Only kOperation can arrive here, because payloads_only_where_taken limits payloads to four
    // tags and the other three have their own case. A fifth tag with a payload needs its own case
    // as well as a place in that check, or it would be built as an Operation.
    default:
      return {Action::Operation{static_cast<OperationAction>(payload)}};
  }
}

// The id is used directly as the row index without a range check, which is correct only while
// rows_in_id_order holds. The reference points into the static table and stays valid for the whole
// run.
const CommandInfo& command_info(PaletteCommand id) { return kCommands[static_cast<std::size_t>(id)]; }

// A case that breaks out falls back to the table's plain label. Create, for example, reads "New
// stash" on the Stashes tab, but "Create" on Tags or outside the Context pane.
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
    // The tab is not checked because pane_commands lists Delete only for Branches. The two stash
    // cases below rely likewise on being listed only for Stashes.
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

// The order written here is the order the commands keep in the palette and the footer. Context
// leaves the first switch and is resolved by its tab in the second.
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
  // Exactly one of the two is added. Both rows carry the same key and the same Pull action, so the
  // choice affects only the name and texts shown.
  out.push_back(pane == Pane::Context && tab == ContextTab::Stashes ? P::ApplyStashRetain : P::Pull);
  out.push_back(P::PushDestination);
  const auto* failed = std::get_if<SyncSlot::Failed>(&sync.value);
  // Without a failed sync there is nothing to retry, and the failure details read below exist only
  // in the Failed alternative.
  if (failed == nullptr) return out;
  const git::GitFailureKind& kind = failed->outcome.failure_kind;
  const git::PushRejection* rejection = kind.rejection();
  // The pointer is tested first because a failure need not be a push rejection. At most one retry
  // is added: a non-fast-forward failure with fetch left out gives Pull, PushDestination,
  // ForceWithLease outside the Stashes tab. Other rejections do not offer a forced push.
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
  // With the Changes pane, no pending trust and no failed sync, this yields 3 synchronisation, 7
  // pane and 8 common commands, 18 in all. Operation commands stay out of the list there even when
  // the allowed set is not empty.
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
  // Operation commands go straight into the result and only the rest is filtered for repeats,
  // which suffices because neither list joined here contains Continue, Abort or Skip. On the
  // Remotes tab with Continue and Abort allowed and no failed sync, the footer reads Continue,
  // Abort, Fetch, Pull, PushDestination, PreviousCollection, NextCollection.
  CommandList rest = sync_commands(focused, tab, sync, fetch);
  append(rest, pane_commands(focused, tab));
  append(out, without_repeats(rest));
  return out;
}

}  // namespace ovix::app
