#include "model/repository_load.hpp"

#include <algorithm>
#include <atomic>
#include <latch>
#include <optional>
#include <system_error>
#include <thread>

#include "git/command/repository_policy.hpp"
#include "git/repository/discover.hpp"
#include "git/repository/held_back.hpp"
#include "git/status/load_status.hpp"

namespace ovix::model {

namespace {

constexpr std::uint32_t kGitlinkMode = 0160000;

// Whether a change of paths that restores nothing from HEAD, made on `status`, can have put a
// submodule in an index that held none: by staging a repository inside the working tree (an
// untracked folder, as Git lists one), or a path whose entry shows a submodule's mode.
bool may_gain_submodule(const git::status::StatusMap& status) {
  return std::any_of(status.begin(), status.end(), [](const auto& item) {
    const git::status::StatusEntry& entry = item.second;
    return item.first.native().ends_with('/') || entry.index_mode == kGitlinkMode ||
           entry.worktree_mode == kGitlinkMode;
  });
}

}  // namespace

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
    const LocatedTask& located, const RepositoryContext* after_change, bool change_restored_head) {
  namespace repository = git::repository;
  // The status run starts as soon as discovery knows the working-tree root, on a thread of its
  // own, so it overlaps discovery's last commands and whatever `located` and `discovered` start;
  // its outcome is read only after discovery's, as if it had run afterwards. For a repository the
  // user has not trusted, the configuration listing comes first on that thread: the status must
  // not start before it is known what to hold back.
  //
  // Git lists the same configuration from anywhere in the working tree, so for a path nobody
  // trusts the listing starts at once, beside discovery, from the path given; the status then
  // waits only for what is left of it. The root's trust still decides whether it is used, and a
  // listing that failed from the path is run again from the root.
  //
  // The runner is told the repository's policy (trusted, or what to hold back) before `located`
  // and `discovered` may start other reads of it: for an untrusted repository once its own and its
  // submodules' configurations are read, while its status still runs.
  const std::uint64_t policy_load = git::command::start_policy_load();
  std::latch policy_told(1);
  std::atomic<bool> told{false};
  bool rooted = false;
  const auto tell_policy = [&](const std::filesystem::path& worktree_root,
                               std::optional<git::command::RepositoryPolicy> policy) {
    if (told.exchange(true)) return;
    if (policy) {
      git::command::set_repository_policy(worktree_root, std::move(*policy), policy_load);
      if (located) located(worktree_root);
    }
    policy_told.count_down();
  };
  std::optional<std::expected<repository::HeldBack, repository::RepositoryError>> early_listing;
  // After a change of paths, an index that held no submodule is listed again only when the change
  // can have put one there.
  bool submodules_known = false;
  if (after_change != nullptr && !after_change->trusted) {
    // Listed for the load before the change; what its submodules name is looked into again.
    early_listing = after_change->held_back;
    submodules_known = !change_restored_head && !after_change->held_back.index_has_submodule &&
                       !may_gain_submodule(after_change->status_map);
    if (!submodules_known) (*early_listing)->submodules.clear();
  }
  std::jthread listing_thread;
  if (!early_listing && !trust(repository_path).trusted) {
    try {
      listing_thread =
          std::jthread([&] { early_listing = repository::read_own_held_back(settings, cancel, repository_path); });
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
    if (trusted.trusted) tell_policy(worktree_root, git::command::RepositoryPolicy{.trusted = true});
    // A load that fails before its policy is known tells none (nothing is located), but stops
    // nothing from waiting for it.
    const auto untold = [&] { tell_policy(worktree_root, std::nullopt); };
    if (!trusted.trusted) {
      if (listing_thread.joinable()) listing_thread.join();
      auto listed = early_listing && *early_listing ? std::move(*early_listing)
                                                    : repository::read_own_held_back(settings, cancel, worktree_root);
      if (!listed) {
        untold();
        status_map = std::unexpected(std::move(listed.error()));
        return;
      }
      held_back = std::move(*listed);
      // What the repository itself names is known: a status that stays out of every submodule
      // runs with that held back while the submodules are looked into. It is the answer when the
      // index holds no submodule; otherwise the status runs again, entering them, with what they
      // name held back too.
      const git::GitSettings outside_settings = git::with_config(settings, held_back.overrides);
      // The status runs on this thread, so that it starts before anything else; a thread of its
      // own takes a millisecond or two to start.
      std::optional<std::expected<bool, repository::RepositoryError>> any_submodule;
      const auto tell_held_back = [&] {
        tell_policy(worktree_root, git::command::RepositoryPolicy{.trusted = false,
                                                                  .read_overrides = held_back.overrides,
                                                                  .sync_overrides = held_back.sync_overrides});
      };
      const auto look_into_submodules = [&] {
        any_submodule = repository::add_submodules_held_back(settings, cancel, worktree_root, held_back);
        if (*any_submodule) {
          tell_held_back();
        } else {
          untold();
        }
      };
      std::jthread submodule_thread;
      if (submodules_known) {
        any_submodule = false;
        tell_held_back();
      } else {
        try {
          submodule_thread = std::jthread(look_into_submodules);
        } catch (const std::system_error&) {
          // Looked into once the status has run.
        }
      }
      auto outside = git::status::load_status(outside_settings, cancel, worktree_root, git::status::Submodules::Left);
      if (submodule_thread.joinable()) submodule_thread.join();
      if (!any_submodule) look_into_submodules();
      if (!*any_submodule) {
        status_map = std::unexpected(std::move(any_submodule->error()));
        return;
      }
      if (!**any_submodule) {
        status_map = std::move(outside);
        return;
      }
      status_settings = git::with_config(settings, held_back.overrides);
    }
    status_map = git::status::load_status(status_settings, cancel, worktree_root);
  };
  std::jthread status_thread;
  const auto start_status = [&](const std::filesystem::path& worktree_root) {
    rooted = true;
    // After a change the repository is not looked for again: nothing runs beside the status, so
    // it runs on this thread, and what waits for the load hears of it once the status is read.
    if (after_change != nullptr) {
      read_status(worktree_root);
      return;
    }
    try {
      status_thread = std::jthread(read_status, worktree_root);
    } catch (const std::system_error&) {
      read_status(worktree_root);
    }
  };
  auto discovered_repository = after_change != nullptr
                                   ? repository::rediscover(after_change->discovery, start_status)
                                   : repository::discover(repository_path, settings, cancel, start_status);
  if (!discovered_repository) return std::unexpected(std::move(discovered_repository.error()));
  repository::RepositoryDiscovery& discovery = discovered_repository->discovery;
  switch (discovered_repository->kind) {
    case repository::RepositoryKind::NotRepository: return RepositoryLoad{RepositoryLoad::NotRepository{}};
    case repository::RepositoryKind::Bare: return RepositoryLoad{RepositoryLoad::Bare{std::move(discovery)}};
    case repository::RepositoryKind::WorkTree: break;
  }
  if (!discovery.worktree_root) return std::unexpected(repository::RepositoryError::malformed(repository::kNoWorktreeRoot));

  if (rooted) policy_told.wait();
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
                                                           std::move(trusted.path), trusted.trusted)}};
}

}  // namespace ovix::model
