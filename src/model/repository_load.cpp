#include "model/repository_load.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "git/repository/discover.hpp"
#include "git/status/load_status.hpp"

namespace ovix::model {

std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(std::filesystem::path repository_path,
                                                                            DiscoveryGeneration generation,
                                                                            const git::GitSettings& settings,
                                                                            const platform::CancelToken& cancel,
                                                                            const DiscoveredTask& discovered) {
  namespace repository = git::repository;
  // The status run starts as soon as discovery knows the working-tree root, on a thread of its
  // own, so it overlaps discovery's last commands and whatever `discovered` starts; its outcome
  // is read only after discovery's, as if it had run afterwards.
  std::optional<std::expected<git::status::StatusMap, repository::RepositoryError>> status_map;
  std::jthread status_thread;
  auto read_status = [&](std::filesystem::path root) { status_map = git::status::load_status(settings, cancel, root); };
  auto discovered_repository =
      repository::discover(repository_path, settings, cancel, [&](const std::filesystem::path& worktree_root) {
        try {
          status_thread = std::jthread(read_status, worktree_root);
        } catch (const std::system_error&) {
          read_status(worktree_root);
        }
      });
  if (!discovered_repository) return std::unexpected(std::move(discovered_repository.error()));
  repository::RepositoryDiscovery& discovery = discovered_repository->discovery;
  switch (discovered_repository->kind) {
    case repository::RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case repository::RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case repository::RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(repository::RepositoryError::malformed(repository::kNoWorktreeRoot));

  if (discovered) discovered(discovery);
  if (status_thread.joinable()) status_thread.join();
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
