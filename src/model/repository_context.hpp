#pragma once

// The shared result of one successful repository load: what the repository is, HEAD, the
// operation in progress and every changed path, with the folder map derived from the status.
// Built once, never changed, shared by reference between the application, render snapshots and
// jobs; a changed repository means a new load and a new context.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "git/path_order.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/held_back.hpp"
#include "git/status/status_entry.hpp"
#include "model/commit_readiness.hpp"
#include "model/path_state.hpp"
#include "model/path_tree/tree_row.hpp"
#include "model/staged_change.hpp"
#include "platform/generation.hpp"

namespace ovix::model {

// The generation of a repository load (discovery) request.
struct DiscoveryRequest;
using DiscoveryGeneration = platform::Generation<DiscoveryRequest>;

// Every proper ancestor folder of a status path, with its summary.
using FolderMap = git::PathMap<FolderSummary>;

struct RepositoryContext {
  std::filesystem::path repository_path;            // as the load was asked for it, not canonical
  git::repository::RepositoryDiscovery discovery;
  DiscoveryGeneration generation;                   // of the discovery request this answers
  git::status::StatusMap status_map;
  FolderMap folder_map;
  // The programs of the repository's own Git configuration that reads run without because the
  // user has not trusted it (empty when trusted, or when none is named), and the exact path
  // trusting it would list (empty when it could not be resolved).
  git::repository::HeldBack held_back;
  std::filesystem::path trust_path;
  bool trusted = false;  // whether the user trusted the repository when it was loaded

  const std::optional<std::filesystem::path>& worktree_root() const { return discovery.worktree_root; }
  const std::filesystem::path& git_dir() const { return discovery.git_dir; }
  const git::repository::HeadState& head() const { return discovery.head; }
  const std::optional<std::string>& upstream() const { return discovery.upstream; }
  const std::optional<git::repository::OperationState>& operation() const { return discovery.operation; }

  // A File row when the status map has its path; a Folder row when the folder map has it.
  bool contains(const path_tree::TreeRow& row) const;
  // The row's display state. A row not in this context gives an unchanged state.
  PathState path_state(const path_tree::TreeRow& row) const;
  // The visible rows of the Changes tree in display order: everything below a folder of
  // `collapsed` is left out (the folder's own row stays); a collapsed path that is not a folder
  // here hides nothing.
  std::vector<path_tree::TreeRow> tree_rows(const git::PathSet& collapsed) const;
  StagedChanges staged_changes() const;
  CommitReadiness commit_readiness() const;
};

// The state of a file row from its status entry.
PathState file_state(const git::status::StatusEntry& entry);

// A new shared context with its folder map derived from `status_map`.
std::shared_ptr<const RepositoryContext> build_context(std::filesystem::path repository_path,
                                                       git::repository::RepositoryDiscovery discovery,
                                                       DiscoveryGeneration generation,
                                                       git::status::StatusMap status_map,
                                                       git::repository::HeldBack held_back = {},
                                                       std::filesystem::path trust_path = {}, bool trusted = false);

}  // namespace ovix::model
