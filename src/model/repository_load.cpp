#include "model/repository_load.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "git/repository/discover.hpp"
#include "git/repository/held_back.hpp"
#include "git/status/load_status.hpp"

namespace ovix::model {

std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(std::filesystem::path repository_path,
                                                                            DiscoveryGeneration generation,
                                                                            const git::GitSettings& settings,
                                                                            const platform::CancelToken& cancel) {
  return load_context(std::move(repository_path), generation, settings, cancel,
                      [](const std::filesystem::path&) { return RepositoryTrust{}; });
}

std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(
    std::filesystem::path repository_path, DiscoveryGeneration generation, const git::GitSettings& settings,
    const platform::CancelToken& cancel, const TrustLookup& trust, const DiscoveredTask& discovered,
    const LocatedTask& located) {
  namespace repository = git::repository;
  // The status run starts as soon as discovery knows the working-tree root, on a thread of its
  // own, so it overlaps discovery's last commands and whatever `located` and `discovered` start;
  // its outcome is read only after discovery's, as if it had run afterwards. For a repository the
  // user has not trusted, the configuration listing comes first on that thread: the status must
  // not start before it is known what to hold back.
  //
  // For a path nobody trusts the listing starts at once, beside discovery, from the path given;
  // the status then waits only for what is left of it. It is used only when that path is the root
  // itself: the configuration reads the same from anywhere in the working tree, but the index's
  // submodules are listed from the folder the listing runs in, so from a subfolder it would miss
  // those outside it. Otherwise, or when it failed, it runs again from the root; the root's trust
  // still decides whether it is used at all.
  std::optional<std::expected<repository::HeldBack, repository::RepositoryError>> early_listing;
  std::jthread listing_thread;
  if (!trust(repository_path).trusted) {
    try {
      listing_thread =
          std::jthread([&] { early_listing = repository::read_held_back(settings, cancel, repository_path); });
    } catch (const std::system_error&) {
      // Listed from the root once it is known, as below.
    }
  }
  std::optional<std::expected<git::status::StatusMap, repository::RepositoryError>> status_map;
  repository::HeldBack held_back;
  RepositoryTrust trusted;
  const auto read_status = [&](const std::filesystem::path& worktree_root) {
    trusted = trust(worktree_root);
    git::GitSettings status_settings = settings;
    if (!trusted.trusted) {
      if (listing_thread.joinable()) listing_thread.join();
      std::error_code same_error;
      const bool from_root = std::filesystem::equivalent(repository_path, worktree_root, same_error);
      auto listed = from_root && early_listing && *early_listing
                        ? std::move(*early_listing)
                        : repository::read_held_back(settings, cancel, worktree_root);
      if (!listed) {
        status_map = std::unexpected(std::move(listed.error()));
        return;
      }
      held_back = std::move(*listed);
      status_settings.config.insert(status_settings.config.end(), held_back.overrides.begin(),
                                    held_back.overrides.end());
    }
    status_map = git::status::load_status(status_settings, cancel, worktree_root);
  };
  std::jthread status_thread;
  auto discovered_repository =
      repository::discover(repository_path, settings, cancel, [&](const std::filesystem::path& worktree_root) {
        try {
          status_thread = std::jthread(read_status, worktree_root);
        } catch (const std::system_error&) {
          read_status(worktree_root);
        }
        if (located) located(worktree_root);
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
  if (!status_map) read_status(*discovery.worktree_root);
  if (!*status_map) return std::unexpected(std::move(status_map->error()));
  git::status::StatusMap& entries = **status_map;
  if (discovery.operation) {
    // An unresolved conflict cannot be continued past.
    bool conflicted = std::any_of(entries.begin(), entries.end(),
                                  [](const auto& item) { return item.second.is_conflicted(); });
    if (conflicted) discovery.operation->actions.erase(repository::OperationAction::Continue);
  }
  return RepositoryLoad{RepositoryLoad::Ready{build_context(std::move(repository_path), std::move(discovery), generation,
                                                           std::move(entries), std::move(held_back),
                                                           std::move(trusted.path))}};
}

}  // namespace ovix::model
