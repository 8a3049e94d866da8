#pragma once

// What an update asks the shell to do, in list order: draw, start background work, queue a change
// of the repository, talk to the terminal, quit. Plain values; a result of the work comes back as
// an action carrying the request id or generation copied here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/action.hpp"
#include "app/compiled_variant.hpp"
#include "app/preview_request.hpp"
#include "config/settings.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/remote/sync_request.hpp"
#include "git/repository/discovery.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

// The payloads, one per kind; `Effect` names each of them.
namespace effects {

template <std::uint8_t N>
struct Plain {
  static constexpr std::uint8_t kKind = N;
  friend bool operator==(const Plain&, const Plain&) = default;
};

using Redraw = Plain<0>;
struct DiscoverRepository {
  static constexpr std::uint8_t kKind = 1;
  std::filesystem::path worktree;
  std::uint64_t request_id = 0;
  // The user file whose trust list says whether the repository's own Git programs may run.
  std::optional<std::filesystem::path> user_config{};
  friend bool operator==(const DiscoverRepository&, const DiscoverRepository&) = default;
};
struct LoadHistoryPage {
  static constexpr std::uint8_t kKind = 2;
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
  static constexpr std::uint8_t kKind = 3;
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::string commit;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadCommitDetails&, const LoadCommitDetails&) = default;
};
struct LoadCommitFiles {
  static constexpr std::uint8_t kKind = 4;
  std::filesystem::path worktree;
  std::filesystem::path repository;
  std::string commit;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadCommitFiles&, const LoadCommitFiles&) = default;
};
// Branches and tags, and the stashes: two jobs started together.
struct LoadRefs {
  static constexpr std::uint8_t kKind = 5;
  std::filesystem::path worktree;
  std::filesystem::path repository;
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadRefs&, const LoadRefs&) = default;
};
struct LoadRemotes {
  static constexpr std::uint8_t kKind = 6;
  std::filesystem::path worktree;
  std::filesystem::path repository;
  git::repository::HeadState head;  // of the ready context
  model::DiscoveryGeneration context_generation;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadRemotes&, const LoadRemotes&) = default;
};
struct PrepareDiff {
  static constexpr std::uint8_t kKind = 7;
  std::filesystem::path worktree;
  PreviewRequest request;
  std::uint64_t request_id = 0;  // the newest diff request id
  friend bool operator==(const PrepareDiff&, const PrepareDiff&) = default;
};
struct RunMutation {
  static constexpr std::uint8_t kKind = 8;
  git::mutation::MutationRequest request;
  friend bool operator==(const RunMutation&, const RunMutation&) = default;
};
struct StartSync {
  static constexpr std::uint8_t kKind = 9;
  git::remote::SyncRequest request;
  friend bool operator==(const StartSync&, const StartSync&) = default;
};
struct CancelFetch {
  static constexpr std::uint8_t kKind = 10;
  std::filesystem::path repository;  // the worktree root, or the repository path without one
  std::uint64_t operation_id = 0;
  friend bool operator==(const CancelFetch&, const CancelFetch&) = default;
};
struct InteractiveSync {
  static constexpr std::uint8_t kKind = 11;
  git::remote::SyncRequest request;
  friend bool operator==(const InteractiveSync&, const InteractiveSync&) = default;
};
struct LoadConfig {
  static constexpr std::uint8_t kKind = 12;
  std::filesystem::path repository;
  std::uint64_t request_id = 0;
  friend bool operator==(const LoadConfig&, const LoadConfig&) = default;
};
struct PersistTrust {
  static constexpr std::uint8_t kKind = 13;
  std::filesystem::path repository;  // canonical
  std::uint64_t request_id = 0;
  friend bool operator==(const PersistTrust&, const PersistTrust&) = default;
};
struct SavePreviewPreferences {
  static constexpr std::uint8_t kKind = 14;
  config::PreviewPreferences preferences;
  friend bool operator==(const SavePreviewPreferences&, const SavePreviewPreferences&) = default;
};
struct ApplyTerminalSettings {
  static constexpr std::uint8_t kKind = 15;
  config::Settings settings;
  friend bool operator==(const ApplyTerminalSettings&, const ApplyTerminalSettings&) = default;
};
enum class PaneCommandKind : std::uint8_t { Navigate = 0, Resize = 1 };
// For the sibling terminal; ignored unless its pane controls are claimed.
struct PaneCommand {
  static constexpr std::uint8_t kKind = 16;
  PaneCommandKind command = PaneCommandKind::Navigate;
  Direction direction = Direction::Left;
  friend bool operator==(const PaneCommand&, const PaneCommand&) = default;
};
struct CopyToClipboard {
  static constexpr std::uint8_t kKind = 17;
  std::string text;
  friend bool operator==(const CopyToClipboard&, const CopyToClipboard&) = default;
};
using CancelDiff = Plain<18>;
using Quit = Plain<19>;
using Suspend = Plain<20>;
// The identity of the paths a discard or delete is about to ask for, read before its confirmation
// opens; the answer carries `request_id`, the parked request's id.
struct ReadPathIdentity {
  static constexpr std::uint8_t kKind = 21;
  std::filesystem::path worktree;
  std::filesystem::path repository;  // where Git runs: the request's repository path
  std::vector<std::filesystem::path> paths;
  std::uint64_t request_id = 0;
  friend bool operator==(const ReadPathIdentity&, const ReadPathIdentity&) = default;
};

// Every payload, in kind order.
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

  static constexpr std::uint8_t kCount = 22;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(value.index()); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }

  friend bool operator==(const Effect&, const Effect&) = default;
};

namespace detail {
template <std::size_t... I>
constexpr bool kinds_follow_indexes(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, EffectValue::Variant>::kKind == I) && ...);
}
}  // namespace detail
static_assert(std::variant_size_v<EffectValue::Variant> == Effect::kCount);
static_assert(detail::kinds_follow_indexes(std::make_index_sequence<Effect::kCount>{}),
              "every effect's variant index must equal its kind");

using Effects = std::vector<Effect>;

// Appends one effect at the end.
void push_effect(Effects& list, Effect effect);

}  // namespace ovix::app
