#include "model/repository_load.hpp"

#include <algorithm>

#include "git/repository/discover.hpp"
#include "git/status/load_status.hpp"

namespace ovix::model {

std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(std::filesystem::path repository_path,
                                                                            DiscoveryGeneration generation,
                                                                            const git::GitSettings& settings,
                                                                            const platform::CancelToken& cancel) {
  namespace repository = git::repository;
  auto discovered = repository::discover(repository_path, settings, cancel);
  if (!discovered) return std::unexpected(std::move(discovered.error()));
  repository::RepositoryDiscovery& discovery = discovered->discovery;
  switch (discovered->kind) {
    case repository::RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case repository::RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case repository::RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(repository::RepositoryError::malformed(repository::kNoWorktreeRoot));

  auto status_map = git::status::load_status(settings, cancel, *discovery.worktree_root);
  if (!status_map) return std::unexpected(std::move(status_map.error()));
  if (discovery.operation) {
    // An unresolved conflict cannot be continued past.
    bool conflicted = std::any_of(status_map->begin(), status_map->end(),
                                  [](const auto& item) { return item.second.is_conflicted(); });
    if (conflicted) discovery.operation->actions.erase(repository::OperationAction::Continue);
  }
  return RepositoryLoad{RepositoryLoad::Ready{
      build_context(std::move(repository_path), std::move(discovery), generation, std::move(*status_map))}};
}

}  // namespace ovix::model
