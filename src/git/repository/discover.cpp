#include "git/repository/discover.hpp"

#include "git/repository/discovery_steps.hpp"
#include "git/repository/operation.hpp"

namespace ovix::git::repository {

std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const platform::CancelToken& cancel) {
  auto canonical = canonical_path(path);
  if (!canonical) return std::unexpected(canonical.error());
  auto kind = probe_kind(settings, cancel, *canonical);
  if (!kind) return std::unexpected(kind.error());

  Discovered out{*kind, {}};
  RepositoryDiscovery& discovery = out.discovery;
  switch (*kind) {
    case RepositoryKind::NotRepository: return out;
    case RepositoryKind::Bare: {
      auto git_dir = read_git_dir(settings, cancel, *canonical);
      if (!git_dir) return std::unexpected(git_dir.error());
      discovery.git_dir = std::move(*git_dir);
      break;
    }
    case RepositoryKind::WorkTree: {
      auto paths = read_worktree_paths(settings, cancel, *canonical);
      if (!paths) return std::unexpected(paths.error());
      discovery.worktree_root = std::move(paths->worktree_root);
      discovery.git_dir = std::move(paths->git_dir);
      break;
    }
  }

  // Bare repositories run their commands in the git directory.
  const std::filesystem::path& directory = discovery.worktree_root ? *discovery.worktree_root : discovery.git_dir;
  auto head = read_head(settings, cancel, directory);
  if (!head) return std::unexpected(head.error());
  discovery.head = std::move(*head);
  auto upstream = read_upstream(settings, cancel, directory);
  if (!upstream) return std::unexpected(upstream.error());
  discovery.upstream = std::move(*upstream);

  if (*kind == RepositoryKind::WorkTree) {
    auto operation = detect_operation(discovery.git_dir);
    if (!operation) return std::unexpected(operation.error());
    discovery.operation = std::move(*operation);
  }
  return out;
}

}  // namespace ovix::git::repository
