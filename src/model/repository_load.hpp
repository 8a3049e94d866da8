#pragma once

// One repository load: from the path the application was started for to a Ready context, a bare
// repository, or the answer that the path is not in a repository. Runs on the discovery job's
// thread; at most five Git commands, the last four of them side by side (for a repository the
// user has not trusted, its configuration, its index and each checked-out submodule's
// configuration and index are listed before the status).

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <variant>

#include "git/command/git_settings.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/repository_error.hpp"
#include "model/repository_context.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::model {

struct RepositoryLoad {
  // The path is not inside a repository, or lies inside a git directory.
  struct NotRepository {};
  // No status is read and no operation detected.
  struct Bare {
    git::repository::RepositoryDiscovery discovery;
  };
  struct Ready {
    std::shared_ptr<const RepositoryContext> context;
  };

  std::variant<NotRepository, Bare, Ready> value;
};

// The discovery job's Git settings: 16 MiB of standard output, 64 KiB of standard error, 30 s.
inline git::GitSettings discovery_settings() {
  return git::GitSettings{"git", std::chrono::seconds(30), 16777216, 65536};
}

// Whether the user trusts the repository of a working-tree root, and the exact path trusting it
// would list (empty when it cannot be resolved).
struct RepositoryTrust {
  bool trusted = false;
  std::filesystem::path path;
};
using TrustLookup = std::function<RepositoryTrust(const std::filesystem::path& worktree_root)>;

// Told what discovery found about a working tree (HEAD, upstream, operation) while its status is
// still being read, so that work needing no status can start.
using DiscoveredTask = std::function<void(const git::repository::RepositoryDiscovery&)>;
// Told a working tree's root as soon as it is known, before HEAD is read: work that needs only the
// root (the first history page, the refs) can start then.
using LocatedTask = std::function<void(const std::filesystem::path& worktree_root)>;

// Discovers the repository at `repository_path` and, when it has a working tree, reads its status
// and builds the context (generation copied unchanged; the path kept as given). The first failing
// step ends the load with its error. Unless `trust` says the repository is trusted, its
// configuration is listed first and the status runs with what it names held back (one command
// more); the context keeps what was held back. The runner is told the repository's policy (trusted,
// or what its reads and synchronisations hold back) before `located` and `discovered` run, so that
// what they start reads with it. `located`, when given, runs once with a working tree's root, on
// another thread while discovery goes on, once that policy is known; `discovered`, when given, runs
// after it once a working tree's discovery succeeded, before the status read is waited for.
//
// `after_change`, when given, is the context a change was made on that cannot have moved the
// repository, changed its configuration or any ref (staging, unstaging, discarding): its
// location, HEAD and upstream are kept and the status runs at once, on the calling thread
// (`located` runs once the policy is told, `discovered` once the status is read); while the
// repository stays untrusted, what it held back is kept too.
// Its index is listed for submodules again, beside the status, only when the change can have put
// one there: when the index held one, when the status showed a repository inside the working tree
// or a submodule's entry, or when the change can have restored entries from HEAD
// (`change_restored_head`, as unstaging). Trust and the operation in progress are read again.
std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(
    std::filesystem::path repository_path, DiscoveryGeneration generation, const git::GitSettings& settings,
    const platform::CancelToken& cancel, const TrustLookup& trust, const DiscoveredTask& discovered = {},
    const LocatedTask& located = {}, const RepositoryContext* after_change = nullptr,
    bool change_restored_head = true);
// The same for a repository nobody trusted.
std::expected<RepositoryLoad, git::repository::RepositoryError> load_context(std::filesystem::path repository_path,
                                                                            DiscoveryGeneration generation,
                                                                            const git::GitSettings& settings,
                                                                            const platform::CancelToken& cancel);

}  // namespace ovix::model
