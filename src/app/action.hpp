#pragma once

// Everything that can change the application, as one value: keys, clicks, ticks, resizes, status
// texts produced while drawing, and the results of background work. An action's tag is its
// payload's index in the variant (`tag_of`): user input and interface events up to Tick, then the
// results. Palette rows and the key tables store tags, so the order of the payloads stays.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/compiled_variant.hpp"
#include "app/composer/composer.hpp"
#include "app/pane.hpp"
#include "app/preview_presentation.hpp"
#include "app/sync_task_event.hpp"
#include "config/config_state.hpp"
#include "git/history/changed_paths.hpp"
#include "git/history/commit_details.hpp"
#include "git/history/history_page.hpp"
#include "git/identity/index_identity.hpp"
#include "git/load_failure.hpp"
#include "git/mutation/mutation_result.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/repository/discovery.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"
#include "model/repository_load.hpp"

namespace ovix::app {

struct RepositoryMemo;

// The keymap's motion.up ... motion.page-down, in this order.
enum class MotionKind : std::uint8_t {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  Top = 4,
  Bottom = 5,
  ScreenTop = 6,
  ScreenMiddle = 7,
  ScreenBottom = 8,
  PageUp = 9,
  PageDown = 10,
};

enum class Direction : std::uint8_t { Left = 0, Down = 1, Up = 2, Right = 3 };

// Forward or back through routes, hunks or search matches.
enum class Step : std::uint8_t { Next = 0, Previous = 1 };

// How a click selects: plain, with Shift (or a drag), with Ctrl.
enum class SelectionMode : std::uint8_t { Single = 0, Range = 1, Toggle = 2 };

// 0 to 3 show the Context tab of that number.
enum class ContextCommand : std::uint8_t {
  ShowBranches = 0,
  ShowTags = 1,
  ShowRemotes = 2,
  ShowStashes = 3,
  NextTab = 4,
  PreviousTab = 5,
  Create = 6,
  Delete = 7,
  Apply = 8,
};

enum class ScrollAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// A text-input code is a Unicode scalar value, or one of these three just above the range.
inline constexpr std::uint32_t kInputBackspace = 0x110000;
inline constexpr std::uint32_t kInputEnter = 0x110001;
inline constexpr std::uint32_t kInputEscape = 0x110002;

// Which half of a refs-and-stashes load a result answers.
enum class RefsHalf : std::uint8_t { BranchesAndTags = 0, Stashes = 1 };

// The base of a payload-less action; its type alone tells it apart.
template <class Self>
struct PlainAction {
  friend bool operator==(const Self&, const Self&) { return true; }
};

// The payloads; `Action` names each of them.
namespace actions {

struct Digit {
  std::uint8_t digit = 0;  // 0 to 9
  friend bool operator==(const Digit&, const Digit&) = default;
};
struct Motion {
  MotionKind kind = MotionKind::Up;
  friend bool operator==(const Motion&, const Motion&) = default;
};
struct GotoPrefix : PlainAction<GotoPrefix> {};
struct PreviousRouteChord : PlainAction<PreviousRouteChord> {};
struct CycleRoute {
  Step step = Step::Next;
  friend bool operator==(const CycleRoute&, const CycleRoute&) = default;
};
struct FocusPane {
  Pane pane = Pane::Changes;
  friend bool operator==(const FocusPane&, const FocusPane&) = default;
};
struct NavigatePane {
  Direction direction = Direction::Left;
  friend bool operator==(const NavigatePane&, const NavigatePane&) = default;
};
// h (Left) and l (Right).
struct CollapseOrExpand {
  Direction direction = Direction::Left;
  friend bool operator==(const CollapseOrExpand&, const CollapseOrExpand&) = default;
};
struct ResizePane {
  Direction direction = Direction::Left;
  friend bool operator==(const ResizePane&, const ResizePane&) = default;
};
// Shift-Left and Shift-Right.
struct StepDivider {
  Direction direction = Direction::Left;
  friend bool operator==(const StepDivider&, const StepDivider&) = default;
};
struct DragDivider {
  std::uint16_t column = 0;
  friend bool operator==(const DragDivider&, const DragDivider&) = default;
};
struct SelectChange {
  SelectionMode mode = SelectionMode::Single;
  model::path_tree::TreeRow row;
  friend bool operator==(const SelectChange&, const SelectChange&) = default;
};
struct SelectHunk {
  SelectionMode mode = SelectionMode::Single;
  std::uint64_t hunk = 0;
  friend bool operator==(const SelectHunk&, const SelectHunk&) = default;
};
struct SelectCommit {
  bool extend = false;  // Shift: extend a range from the anchor
  std::string commit;
  friend bool operator==(const SelectCommit&, const SelectCommit&) = default;
};
// A folder or file row under an expanded commit, as the hit map recorded it.
struct SelectCommitFile {
  model::path_tree::TreeRow row;
  std::uint8_t file_value = 0;
  std::string commit;
  friend bool operator==(const SelectCommitFile&, const SelectCommitFile&) = default;
};
struct ToggleCommitFiles {
  std::string commit;
  friend bool operator==(const ToggleCommitFiles&, const ToggleCommitFiles&) = default;
};
struct SelectBranch {
  std::string name;
  friend bool operator==(const SelectBranch&, const SelectBranch&) = default;
};
struct SelectTag {
  std::string name;
  friend bool operator==(const SelectTag&, const SelectTag&) = default;
};
struct SelectStash {
  git::stash::StashKey stash;
  friend bool operator==(const SelectStash&, const SelectStash&) = default;
};
// A folder or file row under an expanded stash, as the hit map recorded it.
struct SelectStashFile {
  model::path_tree::TreeRow row;
  std::uint8_t file_value = 0;
  git::stash::StashKey stash;
  friend bool operator==(const SelectStashFile&, const SelectStashFile&) = default;
};
struct ToggleStashFiles {
  git::stash::StashKey stash;
  friend bool operator==(const ToggleStashFiles&, const ToggleStashFiles&) = default;
};
struct SelectRemote {
  std::string name;
  friend bool operator==(const SelectRemote&, const SelectRemote&) = default;
};
struct ChooseRemote {
  std::string name;
  friend bool operator==(const ChooseRemote&, const ChooseRemote&) = default;
};
struct ChoosePushDestination {
  std::string remote;
  std::string branch;
  friend bool operator==(const ChoosePushDestination&, const ChoosePushDestination&) = default;
};
struct ToggleVisual : PlainAction<ToggleVisual> {};
struct ToggleSelectionItem : PlainAction<ToggleSelectionItem> {};
struct Stage : PlainAction<Stage> {};
struct Discard : PlainAction<Discard> {};
struct Commit : PlainAction<Commit> {};
struct Amend : PlainAction<Amend> {};
struct Fetch : PlainAction<Fetch> {};
struct Pull : PlainAction<Pull> {};
struct Push : PlainAction<Push> {};
struct ForceWithLease : PlainAction<ForceWithLease> {};
struct InteractiveCredentials : PlainAction<InteractiveCredentials> {};
struct Operation {
  git::repository::OperationAction action = git::repository::OperationAction::Continue;
  friend bool operator==(const Operation&, const Operation&) = default;
};
struct Context {
  ContextCommand command = ContextCommand::ShowBranches;
  friend bool operator==(const Context&, const Context&) = default;
};
struct TextInput {
  std::uint32_t code = 0;  // a character, or kInputBackspace, kInputEnter, kInputEscape
  friend bool operator==(const TextInput&, const TextInput&) = default;
};
struct Composer {
  composer::ComposerCommand command;
  friend bool operator==(const Composer&, const Composer&) = default;
};
struct Confirm : PlainAction<Confirm> {};
struct Activate : PlainAction<Activate> {};
struct OpenDiffTarget : PlainAction<OpenDiffTarget> {};
struct ToggleDiffLayout : PlainAction<ToggleDiffLayout> {};
struct ToggleWholeFile : PlainAction<ToggleWholeFile> {};
struct ToggleWhitespace : PlainAction<ToggleWhitespace> {};
struct ToggleWordWrap : PlainAction<ToggleWordWrap> {};
struct Hunk {
  Step step = Step::Next;
  friend bool operator==(const Hunk&, const Hunk&) = default;
};
struct Refresh : PlainAction<Refresh> {};
struct SearchOpen : PlainAction<SearchOpen> {};
struct SearchChar {
  std::uint32_t character = 0;
  friend bool operator==(const SearchChar&, const SearchChar&) = default;
};
struct SearchBackspace : PlainAction<SearchBackspace> {};
struct SearchSubmit : PlainAction<SearchSubmit> {};
struct SearchStep {
  Step step = Step::Next;
  friend bool operator==(const SearchStep&, const SearchStep&) = default;
};
struct TogglePalette : PlainAction<TogglePalette> {};
struct OpenPaneCommands {
  std::uint8_t tab = kNoContextTab;  // a ContextTab value or kNoContextTab, kept as given
  Pane pane = Pane::Changes;
  friend bool operator==(const OpenPaneCommands&, const OpenPaneCommands&) = default;
};
struct RunCommand {
  std::uint8_t command = 0;  // a palette command id
  friend bool operator==(const RunCommand&, const RunCommand&) = default;
};
struct Hover {
  std::optional<std::string> hint;  // none when nothing with a hint is under the pointer
  friend bool operator==(const Hover&, const Hover&) = default;
};
struct Trust : PlainAction<Trust> {};
struct CopyIdentity : PlainAction<CopyIdentity> {};
struct SetStatus {
  std::string text;
  friend bool operator==(const SetStatus&, const SetStatus&) = default;
};
struct Escape : PlainAction<Escape> {};
struct Quit : PlainAction<Quit> {};
struct Suspend : PlainAction<Suspend> {};
struct Resize {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  friend bool operator==(const Resize&, const Resize&) = default;
};
struct Wheel {
  Pane pane = Pane::Changes;
  ScrollAxis axis = ScrollAxis::Vertical;
  std::int16_t delta = 0;
  friend bool operator==(const Wheel&, const Wheel&) = default;
};
struct ScrollTo {
  Pane pane = Pane::Changes;
  ScrollAxis axis = ScrollAxis::Vertical;
  std::uint16_t offset = 0;
  friend bool operator==(const ScrollTo&, const ScrollTo&) = default;
};
struct Tick : PlainAction<Tick> {};

struct RepositoryLoaded {
  std::filesystem::path worktree;
  std::expected<model::RepositoryLoad, git::LoadFailure> outcome;
  std::uint64_t request_id = 0;
  // The Changes tree of a Ready outcome laid out by the job for the folders collapsed at the
  // request; used when the user has not changed them since. Derived, so not compared.
  std::shared_ptr<const RepositoryMemo> memo{};
  // A Ready outcome compares by the shared context it holds, not by its contents.
  friend bool operator==(const RepositoryLoaded& a, const RepositoryLoaded& b);
};
// A load's working-tree root, known before HEAD is read: where the list loads that need no HEAD
// run, and the generation the load's context will have.
struct RepositoryLocated {
  std::filesystem::path worktree;
  std::filesystem::path root;  // the working-tree root
  model::DiscoveryGeneration generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const RepositoryLocated&, const RepositoryLocated&) = default;
};
// What a load's discovery found about a working tree while its status is still read: where the
// list loads run and the generation the load's context will have.
struct RepositoryDiscovered {
  std::filesystem::path worktree;
  std::filesystem::path root;  // the working-tree root
  git::repository::HeadState head;
  model::DiscoveryGeneration generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const RepositoryDiscovered&, const RepositoryDiscovered&) = default;
};
struct HistoryPageLoaded {
  std::filesystem::path worktree;
  std::expected<git::history::HistoryPage, git::LoadFailure> outcome;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;
  friend bool operator==(const HistoryPageLoaded&, const HistoryPageLoaded&) = default;
};
struct CommitDetailsLoaded {
  std::filesystem::path worktree;
  std::string commit;
  std::expected<git::history::CommitDetails, git::LoadFailure> outcome;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;
  friend bool operator==(const CommitDetailsLoaded&, const CommitDetailsLoaded&) = default;
};
struct CommitFilesLoaded {
  std::filesystem::path worktree;
  std::string commit;
  std::expected<git::history::ChangedPaths, git::LoadFailure> outcome;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;
  friend bool operator==(const CommitFilesLoaded&, const CommitFilesLoaded&) = default;
};
struct RefsLoaded {
  using Lists = std::variant<git::RefLists, std::vector<git::stash::StashEntry>>;
  RefsHalf half = RefsHalf::BranchesAndTags;
  std::expected<Lists, git::LoadFailure> outcome;  // the half's own lists
  std::filesystem::path worktree;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;
  friend bool operator==(const RefsLoaded&, const RefsLoaded&) = default;
};
struct RemotesLoaded {
  std::filesystem::path worktree;
  std::expected<git::remote::RemoteList, git::LoadFailure> outcome;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;
  friend bool operator==(const RemotesLoaded&, const RemotesLoaded&) = default;
};
struct DiffPrepared {
  std::filesystem::path worktree;
  std::expected<PreviewPresentation, DiffFailure> outcome;
  model::DiscoveryGeneration context_generation;  // of the context the request was made from
  std::uint64_t request_id = 0;  // compared with the newest diff request
  friend bool operator==(const DiffPrepared&, const DiffPrepared&) = default;
};
struct MutationFinished {
  git::mutation::MutationTaskEvent event;
  friend bool operator==(const MutationFinished&, const MutationFinished&) = default;
};
struct SyncFinished {
  SyncTaskEvent event;
  friend bool operator==(const SyncFinished&, const SyncFinished&) = default;
};
struct ConfigLoaded {
  std::filesystem::path repository;  // the worktree root of a reload, the trusted path of a trust write
  std::uint64_t request_id = 0;
  config::ConfigState config;
  friend bool operator==(const ConfigLoaded&, const ConfigLoaded&) = default;
};
struct PreviewPreferencesSaved {
  std::optional<std::string> error;  // none when the save succeeded
  friend bool operator==(const PreviewPreferencesSaved&, const PreviewPreferencesSaved&) = default;
};
// The identity a path discard is confirmed on, or why it could not be read.
struct PathIdentityRead {
  std::filesystem::path worktree;
  std::expected<git::identity::IndexIdentity, git::LoadFailure> outcome;
  std::uint64_t request_id = 0;  // the parked discard's
  friend bool operator==(const PathIdentityRead&, const PathIdentityRead&) = default;
};

// Every payload, in tag order.
using Payloads =
    std::variant<Digit, Motion, GotoPrefix, PreviousRouteChord, CycleRoute, FocusPane, NavigatePane, CollapseOrExpand,
                 ResizePane, StepDivider, DragDivider, SelectChange, SelectHunk, SelectCommit, SelectCommitFile,
                 ToggleCommitFiles, SelectBranch, SelectTag, SelectStash, SelectStashFile, ToggleStashFiles,
                 SelectRemote, ChooseRemote, ChoosePushDestination, ToggleVisual, ToggleSelectionItem, Stage, Discard,
                 Commit, Amend, Fetch, Pull, Push, ForceWithLease, InteractiveCredentials, Operation, Context,
                 TextInput, Composer, Confirm, Activate, OpenDiffTarget, ToggleDiffLayout, ToggleWholeFile,
                 ToggleWhitespace, ToggleWordWrap, Hunk, Refresh, SearchOpen, SearchChar, SearchBackspace, SearchSubmit,
                 SearchStep, TogglePalette, OpenPaneCommands, RunCommand, Hover, Trust, CopyIdentity, SetStatus, Escape,
                 Quit, Suspend, Resize, Wheel, ScrollTo, Tick, RepositoryLoaded, RepositoryDiscovered, HistoryPageLoaded, CommitDetailsLoaded,
                 CommitFilesLoaded, RefsLoaded, RemotesLoaded, DiffPrepared, MutationFinished, SyncFinished,
                 ConfigLoaded, PreviewPreferencesSaved, PathIdentityRead, RepositoryLocated>;

}  // namespace actions

// The payload of an action.
using ActionValue = CompiledVariant<actions::Payloads>;

struct Action {
  using Digit = actions::Digit;
  using Motion = actions::Motion;
  using GotoPrefix = actions::GotoPrefix;
  using PreviousRouteChord = actions::PreviousRouteChord;
  using CycleRoute = actions::CycleRoute;
  using FocusPane = actions::FocusPane;
  using NavigatePane = actions::NavigatePane;
  using CollapseOrExpand = actions::CollapseOrExpand;
  using ResizePane = actions::ResizePane;
  using StepDivider = actions::StepDivider;
  using DragDivider = actions::DragDivider;
  using SelectChange = actions::SelectChange;
  using SelectHunk = actions::SelectHunk;
  using SelectCommit = actions::SelectCommit;
  using SelectCommitFile = actions::SelectCommitFile;
  using ToggleCommitFiles = actions::ToggleCommitFiles;
  using SelectBranch = actions::SelectBranch;
  using SelectTag = actions::SelectTag;
  using SelectStash = actions::SelectStash;
  using SelectStashFile = actions::SelectStashFile;
  using ToggleStashFiles = actions::ToggleStashFiles;
  using SelectRemote = actions::SelectRemote;
  using ChooseRemote = actions::ChooseRemote;
  using ChoosePushDestination = actions::ChoosePushDestination;
  using ToggleVisual = actions::ToggleVisual;
  using ToggleSelectionItem = actions::ToggleSelectionItem;
  using Stage = actions::Stage;
  using Discard = actions::Discard;
  using Commit = actions::Commit;
  using Amend = actions::Amend;
  using Fetch = actions::Fetch;
  using Pull = actions::Pull;
  using Push = actions::Push;
  using ForceWithLease = actions::ForceWithLease;
  using InteractiveCredentials = actions::InteractiveCredentials;
  using Operation = actions::Operation;
  using Context = actions::Context;
  using TextInput = actions::TextInput;
  using Composer = actions::Composer;
  using Confirm = actions::Confirm;
  using Activate = actions::Activate;
  using OpenDiffTarget = actions::OpenDiffTarget;
  using ToggleDiffLayout = actions::ToggleDiffLayout;
  using ToggleWholeFile = actions::ToggleWholeFile;
  using ToggleWhitespace = actions::ToggleWhitespace;
  using ToggleWordWrap = actions::ToggleWordWrap;
  using Hunk = actions::Hunk;
  using Refresh = actions::Refresh;
  using SearchOpen = actions::SearchOpen;
  using SearchChar = actions::SearchChar;
  using SearchBackspace = actions::SearchBackspace;
  using SearchSubmit = actions::SearchSubmit;
  using SearchStep = actions::SearchStep;
  using TogglePalette = actions::TogglePalette;
  using OpenPaneCommands = actions::OpenPaneCommands;
  using RunCommand = actions::RunCommand;
  using Hover = actions::Hover;
  using Trust = actions::Trust;
  using CopyIdentity = actions::CopyIdentity;
  using SetStatus = actions::SetStatus;
  using Escape = actions::Escape;
  using Quit = actions::Quit;
  using Suspend = actions::Suspend;
  using Resize = actions::Resize;
  using Wheel = actions::Wheel;
  using ScrollTo = actions::ScrollTo;
  using Tick = actions::Tick;
  using RepositoryLoaded = actions::RepositoryLoaded;
  using RepositoryLocated = actions::RepositoryLocated;
  using RepositoryDiscovered = actions::RepositoryDiscovered;
  using HistoryPageLoaded = actions::HistoryPageLoaded;
  using CommitDetailsLoaded = actions::CommitDetailsLoaded;
  using CommitFilesLoaded = actions::CommitFilesLoaded;
  using RefsLoaded = actions::RefsLoaded;
  using RemotesLoaded = actions::RemotesLoaded;
  using DiffPrepared = actions::DiffPrepared;
  using MutationFinished = actions::MutationFinished;
  using SyncFinished = actions::SyncFinished;
  using ConfigLoaded = actions::ConfigLoaded;
  using PreviewPreferencesSaved = actions::PreviewPreferencesSaved;
  using PathIdentityRead = actions::PathIdentityRead;

  using Value = ActionValue;

  Value value;

  std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
  // User input and interface events: Tick and every tag before it.
  bool is_user_input() const { return tag() <= kLastUserTag; }

  friend bool operator==(const Action&, const Action&) = default;

  static constexpr std::uint8_t kCount = std::variant_size_v<actions::Payloads>;
  static constexpr std::uint8_t kLastUserTag = kIndexOf<Tick, actions::Payloads>;
};

// The tag of payload `T`: its index in the variant.
template <class T>
inline constexpr std::uint8_t tag_of = static_cast<std::uint8_t>(kIndexOf<T, actions::Payloads>);

// The action's name as written by `describe`: "Digit", "Motion", ..., "PreviewPreferencesSaved".
std::string_view action_name(std::uint8_t tag);

}  // namespace ovix::app
