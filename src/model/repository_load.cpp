#include "model/repository_load.hpp"

#include <algorithm>
#include <optional>

#include "git/repository/discovery_steps.hpp"
#include "git/status/load_status.hpp"

namespace ovix::git::repository {

std::expected<model::RepositoryLoad, RepositoryError> load_context(std::filesystem::path repository_path,
                                                                   std::uint64_t generation,
                                                                   const GitSettings& settings,
                                                                   const CancelToken& cancel) {
  using model::RepositoryLoad;
  // The status run starts as soon as discovery knows the working-tree root and overlaps its last
  // commands; its outcome is read only after discovery's, as if it had run afterwards.
  std::optional<std::expected<status::StatusMap, RepositoryError>> status_map;
  auto discovered = discover(repository_path, settings, cancel, [&](const std::filesystem::path& worktree_root) {
    status_map = status::load_status(settings, cancel, worktree_root);
  });
  if (!discovered) return std::unexpected(std::move(discovered.error()));
  RepositoryDiscovery& discovery = discovered->discovery;
  switch (discovered->kind) {
    case RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(RepositoryError::malformed(kNoWorktreeRoot));

  if (!status_map) status_map = status::load_status(settings, cancel, *discovery.worktree_root);
  if (!*status_map) return std::unexpected(std::move(status_map->error()));
  status::StatusMap& entries = **status_map;
  if (discovery.operation) {
    // An unresolved conflict cannot be continued past.
    bool conflicted = std::any_of(entries.begin(), entries.end(),
                                  [](const auto& item) { return item.second.is_conflicted(); });
    if (conflicted) discovery.operation->actions.erase(OperationAction::Continue);
  }
  return RepositoryLoad{RepositoryLoad::Ready{
      build_context(std::move(repository_path), std::move(discovery), generation, std::move(entries))}};
}

}  // namespace ovix::git::repository
