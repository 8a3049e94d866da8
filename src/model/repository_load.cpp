#include "model/repository_load.hpp"

#include <algorithm>
#include <optional>

#include "git/repository/discover.hpp"
#include "git/status/load_status.hpp"

namespace ovix::model {

std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(std::filesystem::path repository_path,
                                                                            DiscoveryGeneration generation,
                                                                            const git::GitSettings& settings,
                                                                            const platform::CancelToken& cancel) {
  namespace repository = git::repository;
  // The status run starts as soon as discovery knows the working-tree root and overlaps its last
  // commands; its outcome is read only after discovery's, as if it had run afterwards.
  std::optional<std::expected<git::status::StatusMap, repository::RepositoryError>> status_map;
  auto discovered =
      repository::discover(repository_path, settings, cancel, [&](const std::filesystem::path& worktree_root) {
        status_map = git::status::load_status(settings, cancel, worktree_root);
      });
  if (!discovered) return std::unexpected(std::move(discovered.error()));
  repository::RepositoryDiscovery& discovery = discovered->discovery;
  switch (discovered->kind) {
    case repository::RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case repository::RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case repository::RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(repository::RepositoryError::malformed(repository::kNoWorktreeRoot));

  if (!status_map) status_map = git::status::load_status(settings, cancel, *discovery.worktree_root);
  if (!*status_map) return std::unexpected(std::move(status_map->error()));
  git::status::StatusMap& entries = **status_map;
  if (discovery.operation) {
    // An unresolved conflict cannot be continued past.
    bool conflicted = std::any_of(entries.begin(), entries.end(),
                                  [](const auto& item) { return item.second.is_conflicted(); });
    if (conflicted) discovery.operation->actions.erase(repository::OperationAction::Continue);
  }
  return RepositoryLoad{RepositoryLoad::Ready{
      build_context(std::move(repository_path), std::move(discovery), generation, std::move(entries))}};
}

}  // namespace ovix::model
