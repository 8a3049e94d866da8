#include "git/repository/discover.hpp"

#include <functional>
#include <optional>
#include <vector>

#include "git/repository/discovery_steps.hpp"
#include "git/repository/operation.hpp"
#include "platform/side_by_side.hpp"

namespace ovix::git::repository {

std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel) {
  return discover(path, settings, cancel, {});
}

std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel, const RootTask& alongside) {
  auto canonical = canonical_path(path);
  if (!canonical) return std::unexpected(canonical.error());
  auto location = probe_location(settings, cancel, *canonical);
  if (!location) return std::unexpected(location.error());
  const RepositoryKind kind = location->kind;

  Discovered out{kind, {}};
  RepositoryDiscovery& discovery = out.discovery;
  if (kind == RepositoryKind::NotRepository) return out;
  discovery.git_dir = std::move(location->git_dir);
  discovery.worktree_root = std::move(location->worktree_root);

  // The remaining commands need only the folder they run in, so they run side by side (with the
  // caller's task once there is a working tree); their results are then read in the order the
  // commands used to run, so the first failure in that order is the one reported.
  // Bare repositories run their commands in the git directory.
  const std::filesystem::path& directory = discovery.worktree_root ? *discovery.worktree_root : discovery.git_dir;
  std::optional<std::expected<GitOutput, RepositoryError>> symbolic, commit, upstream;
  // The caller's task (the status read, which starts a thread of its own) is the longest, so it
  // starts first.
  if (discovery.worktree_root && alongside) alongside(*discovery.worktree_root);
  std::vector<std::function<void()>> tasks;
  tasks.emplace_back([&] { symbolic = run_symbolic_head(settings, cancel, directory); });
  tasks.emplace_back([&] { commit = run_head_commit(settings, cancel, directory); });
  tasks.emplace_back([&] { upstream = run_upstream(settings, cancel, directory); });
  platform::run_side_by_side(tasks);

  if (!*symbolic) return std::unexpected(symbolic->error());
  if (!*commit) return std::unexpected(commit->error());
  auto head = head_from_outputs(**symbolic, **commit);
  if (!head) return std::unexpected(head.error());
  discovery.head = std::move(*head);
  if (!*upstream) return std::unexpected(upstream->error());
  auto upstream_name = upstream_from_output(**upstream);
  if (!upstream_name) return std::unexpected(upstream_name.error());
  discovery.upstream = std::move(*upstream_name);

  if (kind == RepositoryKind::WorkTree) {
    auto operation = detect_operation(discovery.git_dir);
    if (!operation) return std::unexpected(operation.error());
    discovery.operation = std::move(*operation);
  }
  return out;
}

std::expected<Discovered, RepositoryError> rediscover(const RepositoryDiscovery& known, const RootTask& alongside) {
  if (!known.worktree_root) return std::unexpected(RepositoryError::malformed(kNoWorktreeRoot));
  if (alongside) alongside(*known.worktree_root);
  Discovered out{RepositoryKind::WorkTree, known};
  auto operation = detect_operation(known.git_dir);
  if (!operation) return std::unexpected(operation.error());
  out.discovery.operation = std::move(*operation);
  return out;
}

}  // namespace ovix::git::repository
