#include "git/repository/discovery_steps.hpp"

#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "git/command/runner.hpp"
#include "git/records.hpp"
#include "git/repository/operation.hpp"
#include "git/repository/probe_fields.hpp"

namespace ovix::git::repository {

namespace {

using Error = std::unexpected<RepositoryError>;

std::expected<GitOutput, RepositoryError> run_in(const GitSettings& settings, const CancelToken& cancel,
                                                 const std::filesystem::path& directory,
                                                 std::initializer_list<std::string_view> args,
                                                 std::vector<std::int32_t> accepted = {0}) {
  auto command = GitCommand::make(directory, args).with_accepted_exit_codes(std::move(accepted));
  auto output = run(settings, command, cancel);
  if (!output) return Error(RepositoryError::git(std::move(output.error())));
  return std::move(*output);
}

}  // namespace

std::expected<std::filesystem::path, RepositoryError> canonical_path(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return Error(RepositoryError{RepositoryError::AccessPath{path, platform::IoError::from_errno(errno)}});
  return std::filesystem::path(resolved.get());
}

std::expected<RepositoryKind, RepositoryError> probe_kind(const GitSettings& settings, const CancelToken& cancel,
                                                          const std::filesystem::path& directory) {
  auto output = run_in(settings, cancel, directory, {"rev-parse", "--is-inside-work-tree", "--is-bare-repository"},
                       {0, 128});
  if (!output) return Error(output.error());
  return kind_from_probe(*output);
}

std::expected<std::filesystem::path, RepositoryError> read_git_dir(const GitSettings& settings,
                                                                   const CancelToken& cancel,
                                                                   const std::filesystem::path& directory) {
  auto output = run_in(settings, cancel, directory, {"rev-parse", "--path-format=absolute", "--absolute-git-dir"});
  if (!output) return Error(output.error());
  auto lines = split_record_lines(output->stdout_bytes);
  if (lines.size() != 1) return Error(RepositoryError::malformed(kPathLookupFieldCount));
  return path_from_git(lines[0]);
}

std::expected<WorktreePaths, RepositoryError> read_worktree_paths(const GitSettings& settings,
                                                                  const CancelToken& cancel,
                                                                  const std::filesystem::path& directory) {
  auto output = run_in(settings, cancel, directory,
                       {"rev-parse", "--path-format=absolute", "--show-toplevel", "--absolute-git-dir"});
  if (!output) return Error(output.error());
  auto lines = split_record_lines(output->stdout_bytes);
  if (lines.size() != 2) return Error(RepositoryError::malformed(kWorktreeFieldCount));
  auto root = path_from_git(lines[0]);
  if (!root) return Error(root.error());
  auto git_dir = path_from_git(lines[1]);
  if (!git_dir) return Error(git_dir.error());
  return WorktreePaths{std::move(*root), std::move(*git_dir)};
}

namespace {

std::expected<GitOutput, RepositoryError> run_symbolic_head(const GitSettings& settings, const CancelToken& cancel,
                                                            const std::filesystem::path& directory) {
  return run_in(settings, cancel, directory, {"symbolic-ref", "--quiet", "--short", "HEAD"}, {0, 1, 128});
}

std::expected<GitOutput, RepositoryError> run_head_commit(const GitSettings& settings, const CancelToken& cancel,
                                                          const std::filesystem::path& directory) {
  return run_in(settings, cancel, directory, {"rev-parse", "--verify", "HEAD"}, {0, 128});
}

std::expected<GitOutput, RepositoryError> run_upstream(const GitSettings& settings, const CancelToken& cancel,
                                                       const std::filesystem::path& directory) {
  return run_in(settings, cancel, directory, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"},
                {0, 128});
}

std::expected<std::optional<std::string>, RepositoryError> upstream_from_output(const GitOutput& output) {
  if (output.exit_code != 0) return std::optional<std::string>{};
  auto lines = probe_lines(output.stdout_bytes);
  if (!lines) return Error(lines.error());
  if (lines->size() != 1) return Error(RepositoryError::malformed(kUpstreamName));
  return std::optional<std::string>{std::string(lines->front())};
}

// Runs every task and returns once all have ended: all but the last on threads of their own, the
// last on the calling thread. A task whose thread cannot be started runs on the calling thread.
void run_side_by_side(std::span<const std::function<void()>> tasks) {
  std::vector<std::jthread> threads;
  threads.reserve(tasks.size());
  for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
    try {
      threads.emplace_back(tasks[i]);
    } catch (const std::system_error&) {
      tasks[i]();
    }
  }
  if (!tasks.empty()) tasks.back()();
}

}  // namespace

std::expected<HeadState, RepositoryError> read_head(const GitSettings& settings, const CancelToken& cancel,
                                                    const std::filesystem::path& directory) {
  auto symbolic = run_symbolic_head(settings, cancel, directory);
  if (!symbolic) return Error(symbolic.error());
  auto commit = run_head_commit(settings, cancel, directory);
  if (!commit) return Error(commit.error());

  return head_from_outputs(*symbolic, *commit);
}

std::expected<std::optional<std::string>, RepositoryError> read_upstream(const GitSettings& settings,
                                                                         const CancelToken& cancel,
                                                                         const std::filesystem::path& directory) {
  auto output = run_upstream(settings, cancel, directory);
  if (!output) return Error(output.error());
  return upstream_from_output(*output);
}

std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const CancelToken& cancel) {
  return discover(path, settings, cancel, {});
}

std::expected<Discovered, RepositoryError> discover(const std::filesystem::path& path, const GitSettings& settings,
                                                    const CancelToken& cancel, const RootTask& alongside) {
  auto canonical = canonical_path(path);
  if (!canonical) return Error(canonical.error());
  auto kind = probe_kind(settings, cancel, *canonical);
  if (!kind) return Error(kind.error());

  Discovered out{*kind, {}};
  RepositoryDiscovery& discovery = out.discovery;
  switch (*kind) {
    case RepositoryKind::NotRepository: return out;
    case RepositoryKind::Bare: {
      auto git_dir = read_git_dir(settings, cancel, *canonical);
      if (!git_dir) return Error(git_dir.error());
      discovery.git_dir = std::move(*git_dir);
      break;
    }
    case RepositoryKind::WorkTree: {
      auto paths = read_worktree_paths(settings, cancel, *canonical);
      if (!paths) return Error(paths.error());
      discovery.worktree_root = std::move(paths->worktree_root);
      discovery.git_dir = std::move(paths->git_dir);
      break;
    }
  }

  // The remaining commands need only the folder they run in, so they run side by side (with the
  // caller's task once there is a working tree); their results are then read in the order the
  // commands used to run, so the first failure in that order is the one reported.
  // Bare repositories run their commands in the git directory.
  const std::filesystem::path& directory = discovery.worktree_root ? *discovery.worktree_root : discovery.git_dir;
  std::optional<std::expected<GitOutput, RepositoryError>> symbolic, commit, upstream;
  std::vector<std::function<void()>> tasks;
  // The caller's task (the status read) is the longest, so it starts first.
  if (discovery.worktree_root && alongside) tasks.emplace_back([&] { alongside(*discovery.worktree_root); });
  tasks.emplace_back([&] { symbolic = run_symbolic_head(settings, cancel, directory); });
  tasks.emplace_back([&] { commit = run_head_commit(settings, cancel, directory); });
  tasks.emplace_back([&] { upstream = run_upstream(settings, cancel, directory); });
  run_side_by_side(tasks);

  if (!*symbolic) return Error(symbolic->error());
  if (!*commit) return Error(commit->error());
  auto head = head_from_outputs(**symbolic, **commit);
  if (!head) return Error(head.error());
  discovery.head = std::move(*head);
  if (!*upstream) return Error(upstream->error());
  auto upstream_name = upstream_from_output(**upstream);
  if (!upstream_name) return Error(upstream_name.error());
  discovery.upstream = std::move(*upstream_name);

  if (*kind == RepositoryKind::WorkTree) {
    auto operation = detect_operation(discovery.git_dir);
    if (!operation) return Error(operation.error());
    discovery.operation = std::move(*operation);
  }
  return out;
}

}  // namespace ovix::git::repository
