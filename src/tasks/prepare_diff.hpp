#pragma once

// The diff preparation job: finds or acquires the exact diff, finds or prepares its syntax and
// intra-line ranges, finds or builds its display rows, each stage through its own cache, and
// answers with the shared prepared diff and rows or a failure text and kind.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/preview_presentation.hpp"
#include "app/preview_request.hpp"
#include "config/settings.hpp"
#include "diff/syntax/syntax_error.hpp"
#include "git/command/git_settings.hpp"
#include "git/diff/diff_error.hpp"
#include "git/diff/diff_request.hpp"
#include "model/repository_context.hpp"
#include "platform/cancel_token.hpp"
#include "tasks/diff_caches.hpp"

namespace ovix::tasks {

// "diff cache is unavailable: {}" with the lock's refusal text.
inline constexpr std::string_view kDiffCacheUnavailablePrefix = "diff cache is unavailable: ";

struct DiffJobRequest {
  std::filesystem::path worktree;    // the application's worktree the request was made for
  std::filesystem::path repository;  // where Git runs; request paths are relative to it
  git::diff::DiffRequest request;
  model::DiscoveryGeneration context_generation;  // of the context the request was planned on
  std::uint64_t request_id = 0;                   // the slot's running generation
  config::PreviewLayout layout = config::PreviewLayout::Unified;
  config::PreviewScope scope = config::PreviewScope::Patch;
  // What the repository's configuration names that this diff must not run (with the generation).
  git::repository::HeldBack held_back{};
  // Changes entries whose paths the job lists into `request` before anything else, so that the
  // user-interface thread never copies them; with a folder, Git is given the folder instead.
  std::optional<app::PreviewPlan::Covered> covered{};
};

using DiffJobOutcome = std::expected<app::PreviewPresentation, app::DiffFailure>;

// Which caches answered and how long each stage took, for the log event and the probe.
struct DiffJobReport {
  bool diff_cache_hit = false;
  bool syntax_cache_hit = false;
  bool presentation_cache_hit = false;
  std::uint64_t acquisition_us = 0;
  std::uint64_t syntax_us = 0;
  std::uint64_t presentation_us = 0;
  std::uint64_t total_us = 0;
};

// Runs the job with `settings` for its Git commands (the job's own are
// git::diff::diff_job_settings()), covered entries listed first. `report`, when given, receives
// the hits and timings of a success.
// Emits "diff prepared" on success. Nothing inserted before a failure is removed.
// `inside_first_lock`, when set, runs while the first lookup holds the cache lock (the test
// build's way to break the lock).
DiffJobOutcome prepare_diff(const DiffJobRequest& request, const platform::CancelToken& cancel,
                            platform::BreakableLock<DiffCaches>& caches, const git::GitSettings& settings,
                            DiffJobReport* report = nullptr, const std::function<void()>& inside_first_lock = {});
DiffJobOutcome prepare_diff(const DiffJobRequest& request, const platform::CancelToken& cancel,
                            platform::BreakableLock<DiffCaches>& caches);

}  // namespace ovix::tasks
