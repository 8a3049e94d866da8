#include "model/repository_load.hpp"

#include <algorithm>

#include "git/repository/discovery_steps.hpp"
#include "git/status/load_status.hpp"

namespace ovix::git::repository {

std::expected<model::RepositoryLoad, RepositoryError> load_context(std::filesystem::path repository_path,
                                                                   std::uint64_t generation,
                                                                   const GitSettings& settings,
                                                                   const CancelToken& cancel) {
  using model::RepositoryLoad;
  auto discovered = discover(repository_path, settings, cancel);
  if (!discovered) return std::unexpected(std::move(discovered.error()));
  RepositoryDiscovery& discovery = discovered->discovery;
  switch (discovered->kind) {
    case RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(RepositoryError::malformed(kNoWorktreeRoot));

  auto status_map = status::load_status(settings, cancel, *discovery.worktree_root);
  if (!status_map) return std::unexpected(std::move(status_map.error()));
  if (discovery.operation) {
    // An unresolved conflict cannot be continued past.
    bool conflicted = std::any_of(status_map->begin(), status_map->end(),
                                  [](const auto& item) { return item.second.is_conflicted(); });
    if (conflicted) discovery.operation->actions.erase(OperationAction::Continue);
  }
  return RepositoryLoad{RepositoryLoad::Ready{
      build_context(std::move(repository_path), std::move(discovery), generation, std::move(*status_map))}};
}

}  // namespace ovix::git::repository
