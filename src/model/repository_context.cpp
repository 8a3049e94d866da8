#include "model/repository_context.hpp"

#include <algorithm>
#include <string_view>

#include "model/tree_row_walk.hpp"
#include "platform/release_off_thread.hpp"

namespace ovix::model {

namespace {

using git::status::ChangeCode;
using path_tree::RowKind;
using path_tree::TreeRow;

std::uint8_t side_value(const std::optional<ChangeCode>& code) {
  return code ? static_cast<std::uint8_t>(*code) : kSideUnchanged;
}

void fold_side(std::uint8_t& side, const std::optional<ChangeCode>& code) {
  if (!code) return;
  auto value = static_cast<std::uint8_t>(*code);
  if (side == kSideUnchanged) {
    side = value;
  } else if (side != value) {
    side = kSideMixed;
  }
}

}  // namespace

PathState file_state(const git::status::StatusEntry& entry) {
  return PathState{entry.is_conflicted(), side_value(entry.index_code), side_value(entry.worktree_code),
                   entry.presence == git::status::WorktreePresence::Missing};
}

namespace {

// One component as it stands: no separator, not empty, not `.`.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos;
}

// The folder map of a status map: each ancestor folder of each path folds in that path's codes
// (equal codes stay, different codes become mixed), its conflict (any) and its missing-ness (all).
FolderMap build_folder_map(const git::status::StatusMap& status_map) {
  FolderMap folders;
  // Paths come in order, so neighbours mostly share their folders: keep the previous entry's
  // ancestor chain (nearest first) and look folders up only when the parent changes.
  std::string_view chain_parent;
  std::vector<FolderMap::iterator> chain;
  for (const auto& [path, entry] : status_map) {
    const std::string_view bytes = path.native();
    // A plain name right after the previous parent and a separator has that parent: most paths
    // are answered without a walk of their components.
    const bool same_parent = !chain.empty() && bytes.size() > chain_parent.size() + 1 &&
                             bytes[chain_parent.size()] == '/' && bytes.starts_with(chain_parent) &&
                             is_plain_name(bytes.substr(chain_parent.size() + 1));
    std::string_view parent = same_parent ? chain_parent : git::parent_path(bytes);
    if (parent.empty()) continue;
    if (chain.empty() || parent != chain_parent) {
      chain.clear();
      chain_parent = parent;
      for (std::string_view folder = parent; !folder.empty(); folder = git::parent_path(folder)) {
        auto slot = folders.find(folder);
        if (slot == folders.end()) {
          slot = folders.emplace(git::RepoPath(folder), FolderSummary{false, kSideUnchanged, kSideUnchanged, true})
                     .first;
        }
        chain.push_back(slot);
      }
    }
    bool missing = entry.presence == git::status::WorktreePresence::Missing;
    for (auto slot : chain) {
      FolderSummary& summary = slot->second;
      fold_side(summary.index, entry.index_code);
      fold_side(summary.worktree, entry.worktree_code);
      summary.conflicted = summary.conflicted || entry.is_conflicted();
      summary.missing = summary.missing && missing;
    }
  }
  return folders;
}

}  // namespace

bool RepositoryContext::contains(const TreeRow& row) const {
  return row.kind == RowKind::File ? status_map.contains(row.path) : folder_map.contains(row.path);
}

PathState RepositoryContext::path_state(const TreeRow& row) const {
  if (row.kind == RowKind::File) {
    auto found = status_map.find(row.path);
    return found == status_map.end() ? PathState{} : file_state(found->second);
  }
  auto found = folder_map.find(row.path);
  return found == folder_map.end() ? PathState{} : found->second;
}

std::vector<TreeRow> RepositoryContext::tree_rows(const git::PathSet& collapsed) const {
  return model::tree_rows(*this, collapsed, [](const TreeRow&, const TreeRowSource&) {});
}

StagedChanges RepositoryContext::staged_changes() const { return model::staged_changes(status_map); }

CommitReadiness RepositoryContext::commit_readiness() const {
  return model::commit_readiness(staged_changes(), discovery.operation, discovery.head);
}

std::shared_ptr<const RepositoryContext> build_context(std::filesystem::path repository_path,
                                                       git::repository::RepositoryDiscovery discovery,
                                                       DiscoveryGeneration generation,
                                                       git::status::StatusMap status_map,
                                                       git::repository::HeldBack held_back,
                                                       std::filesystem::path trust_path, bool trusted) {
  auto context = platform::share_released_off_thread(std::make_unique<RepositoryContext>());
  context->held_back = std::move(held_back);
  context->trust_path = std::move(trust_path);
  context->trusted = trusted;
  context->repository_path = std::move(repository_path);
  context->discovery = std::move(discovery);
  context->generation = generation;
  context->folder_map = build_folder_map(status_map);
  context->status_map = std::move(status_map);
  return context;
}

}  // namespace ovix::model
