#pragma once

// What an update asks the shell to do, in list order: draw, start background work, queue a change
// of the repository, talk to the terminal, quit. Plain values; a result of the work comes back as
// an action carrying the request id or generation copied here.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/action.hpp"
#include "app/compiled_variant.hpp"
#include "app/preview_request.hpp"
#include "config/settings.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/path_order.hpp"
#include "git/remote/sync_request.hpp"
#include "git/repository/discovery.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

// The payloads, one per kind; `Effect` names each of them.
namespace effects {

// The base of a payload-less effect; its type alone tells it apart.
template <class Self>
struct Plain {
  friend bool operator==(const Self&, const Self&) { return true; }
};

struct Redraw : Plain<Redraw> {};
struct DiscoverRepository {
  std::filesystem::path worktree;
  std::uint64_t request_id = 0;
  // The user file whose trust list says whether the repository's own Git programs may run.
  std::optional<std::filesystem::path> user_config{};
  // The folders collapsed in the Changes tree when the load was asked for: the job lays out the
  // tree for them, so the user-interface thread does not walk every path when the load arrives.
  git::PathSet collapsed{};
  // After a change that cannot have moved the repository, changed its configuration or any ref
  // (staging, unstaging, discarding), the context it was made on: the load keeps its location,
  // HEAD and what it held back, and reads the status at once.
  std::shared_ptr<const model::RepositoryContext> after_change{};
  // Whether that change can have put entries of HEAD in the index (unstaging).
  bool change_restored_head = true;
  friend bool operator==(const DiscoverRepository&, const DiscoverRepository&) = default;
};
struct LoadHistoryPage {
  static constexpr std::uint64_t kPageSize = 100;
  std::filesystem::path worktree;
  std::filesystem::path repository;  // the worktree root of the ready context
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  std::uint64_t offset = 0;  // commits already loaded
  std::uint64_t page_size = kPageSize;
  friend bool operator==(const LoadHistoryPage&, const LoadHistoryPage&) = default;
};
struct LoadCommitDetails {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::string commit;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadCommitDetails&, const LoadCommitDetails&) = default;
};
struct LoadCommitFiles {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::string commit;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadCommitFiles&, const LoadCommitFiles&) = default;
};
// Branches and tags, and the stashes: two jobs started together.
struct LoadRefs {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadRefs&, const LoadRefs&) = default;
};
struct LoadRemotes {
  std::filesystem::path worktree;
  std::filesystem::path repository;
  git::repository::HeadState head;  // of the ready context
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadRemotes&, const LoadRemotes&) = default;
};
struct PrepareDiff {
  std::filesystem::path worktree;
  PreviewRequest request;
  std::uint64_t request_id = 0;  // the newest diff request id
  // The Changes entries whose paths the job lists into the request: a key never copies them.
  std::optional<PreviewPlan::Covered> covered{};
  // The request with its paths.
  PreviewRequest listed() const { return PreviewPlan{request, covered}.listed(); }
  friend bool operator==(const PrepareDiff&, const PrepareDiff&) = default;
};
struct RunMutation {
  git::mutation::MutationRequest request;
  friend bool operator==(const RunMutation&, const RunMutation&) = default;
};
struct StartSync {
  git::remote::SyncRequest request;
  friend bool operator==(const StartSync&, const StartSync&) = default;
};
struct CancelFetch {
  std::filesystem::path repository;  // the worktree root, or the repository path without one
  std::uint64_t operation_id = 0;
  friend bool operator==(const CancelFetch&, const CancelFetch&) = default;
};
struct InteractiveSync {
  git::remote::SyncRequest request;
  friend bool operator==(const InteractiveSync&, const InteractiveSync&) = default;
};
struct LoadConfig {
  std::filesystem::path repository;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadConfig&, const LoadConfig&) = default;
};
struct PersistTrust {
  std::filesystem::path repository;  // canonical
  std::uint64_t request_id = 0;
  friend bool operator==(const PersistTrust&, const PersistTrust&) = default;
};
struct SavePreviewPreferences {
  config::PreviewPreferences preferences;
  friend bool operator==(const SavePreviewPreferences&, const SavePreviewPreferences&) = default;
};
struct ApplyTerminalSettings {
  config::Settings settings;
  friend bool operator==(const ApplyTerminalSettings&, const ApplyTerminalSettings&) = default;
};
enum class PaneCommandKind : std::uint8_t { Navigate = 0, Resize = 1 };
// For the sibling terminal; ignored unless its pane controls are claimed.
struct PaneCommand {
  PaneCommandKind command = PaneCommandKind::Navigate;
  Direction direction = Direction::Left;
  friend bool operator==(const PaneCommand&, const PaneCommand&) = default;
};
struct CopyToClipboard {
  std::string text;
  friend bool operator==(const CopyToClipboard&, const CopyToClipboard&) = default;
};
struct CancelDiff : Plain<CancelDiff> {};
struct Quit : Plain<Quit> {};
struct Suspend : Plain<Suspend> {};
// The identity of the paths a discard or delete is about to ask for, read before its confirmation
// opens; the answer carries `request_id`, the parked request's id.
struct ReadPathIdentity {
  std::filesystem::path worktree;
  std::filesystem::path repository;  // where Git runs: the request's repository path
  std::vector<std::filesystem::path> paths;
  std::uint64_t request_id = 0;
  friend bool operator==(const ReadPathIdentity&, const ReadPathIdentity&) = default;
};

// Every payload; an effect's kind is its index here.
using Payloads = std::variant<Redraw, DiscoverRepository, LoadHistoryPage, LoadCommitDetails, LoadCommitFiles, LoadRefs,
                              LoadRemotes, PrepareDiff, RunMutation, StartSync, CancelFetch, InteractiveSync,
                              LoadConfig, PersistTrust, SavePreviewPreferences, ApplyTerminalSettings, PaneCommand,
                              CopyToClipboard, CancelDiff, Quit, Suspend, ReadPathIdentity>;

}  // namespace effects

// The payload of an effect.
using EffectValue = CompiledVariant<effects::Payloads>;

struct Effect {
  using Redraw = effects::Redraw;
  using DiscoverRepository = effects::DiscoverRepository;
  using LoadHistoryPage = effects::LoadHistoryPage;
  using LoadCommitDetails = effects::LoadCommitDetails;
  using LoadCommitFiles = effects::LoadCommitFiles;
  using LoadRefs = effects::LoadRefs;
  using LoadRemotes = effects::LoadRemotes;
  using PrepareDiff = effects::PrepareDiff;
  using RunMutation = effects::RunMutation;
  using StartSync = effects::StartSync;
  using CancelFetch = effects::CancelFetch;
  using InteractiveSync = effects::InteractiveSync;
  using LoadConfig = effects::LoadConfig;
  using PersistTrust = effects::PersistTrust;
  using SavePreviewPreferences = effects::SavePreviewPreferences;
  using ApplyTerminalSettings = effects::ApplyTerminalSettings;
  using PaneCommand = effects::PaneCommand;
  using CopyToClipboard = effects::CopyToClipboard;
  using CancelDiff = effects::CancelDiff;
  using Quit = effects::Quit;
  using Suspend = effects::Suspend;
  using ReadPathIdentity = effects::ReadPathIdentity;

  using Value = EffectValue;
  Value value;

  static constexpr std::uint8_t kCount = std::variant_size_v<effects::Payloads>;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(value.index()); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }

  friend bool operator==(const Effect&, const Effect&) = default;
};

// The kind of payload `T`: its index in the variant.
template <class T>
inline constexpr std::uint8_t kind_of = static_cast<std::uint8_t>(kIndexOf<T, effects::Payloads>);

using Effects = std::vector<Effect>;

// Appends one effect at the end.
void push_effect(Effects& list, Effect effect);

}  // namespace ovix::app
