/*
 * Resolves a path, locates the repository around it and runs the Git commands that describe HEAD
 * and its upstream. Each command goes through one helper that wraps a failed run as a
 * RepositoryError. Exit codes that carry an answer, such as "no upstream", are accepted there and
 * come back as ordinary output for a parser to interpret. The functions keep no state between
 * calls, and the HEAD and upstream commands do not use each other's results, so their order is
 * free.
 */
#include "git/repository/discovery_steps.hpp"

#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "git/command/runner.hpp"
#include "git/records.hpp"
#include "git/repository/probe_fields.hpp"

namespace ovix::git::repository {

namespace {

using Error = std::unexpected<RepositoryError>;

// `accepted` lists the exit codes the caller can interpret; a caller that gives none accepts
// success alone.
std::expected<GitOutput, RepositoryError> run_in(const GitSettings& settings, const platform::CancelToken& cancel,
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
  // With a null buffer `realpath` allocates the result with malloc, so it has to be released with
  // `free`. It fails when a component of the path does not exist.
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return Error(RepositoryError{RepositoryError::AccessPath{path, platform::IoError::from_errno(errno)}});
  return std::filesystem::path(resolved.get());
}

std::expected<Location, RepositoryError> probe_location(const GitSettings& settings, const platform::CancelToken& cancel,
                                                        const std::filesystem::path& directory) {
  auto output = run_in(settings, cancel, directory,
                       {"rev-parse", "--is-inside-work-tree", "--is-bare-repository", "--path-format=absolute",
                        "--absolute-git-dir", "--show-toplevel"},
                       {0, 128});
  // Git exits with 128 outside a repository, and also in a bare one, where `--show-toplevel` fails
  // after the earlier answers were printed. Both are results for `location_from_probe` to tell
  // apart.
  if (!output) return Error(output.error());
  auto location = location_from_probe(*output);
  const auto* malformed = location ? nullptr : std::get_if<RepositoryError::Malformed>(&location.error().value);
  // Success and every error but the line-break one are final and returned as they are.
  if (!malformed || malformed->text != kLineBreakInPath) return location;
  // A path holds a line feed: the git directory alone is one path and its line feed.
  auto git_dir = run_in(settings, cancel, directory, {"rev-parse", "--absolute-git-dir"});
  // This run accepts only exit code 0, since the first probe already printed paths.
  if (!git_dir) return Error(git_dir.error());
  // The first output is parsed again, now with the git directory's exact bytes to show where that
  // path ends, line feeds included.
  return location_from_probe(*output, git_dir->stdout_bytes);
}

std::expected<GitOutput, RepositoryError> run_symbolic_head(const GitSettings& settings, const platform::CancelToken& cancel,
                                                            const std::filesystem::path& directory) {
  // With `--quiet`, exit code 1 means HEAD is not a symbolic ref, that is, detached.
  return run_in(settings, cancel, directory, {"symbolic-ref", "--quiet", "--short", "HEAD"}, {0, 1, 128});
}

std::expected<GitOutput, RepositoryError> run_head_commit(const GitSettings& settings, const platform::CancelToken& cancel,
                                                          const std::filesystem::path& directory) {
  // On a branch without a commit `--verify` cannot resolve HEAD and exits with 128, so that code
  // must not become an error here.
  return run_in(settings, cancel, directory, {"rev-parse", "--verify", "HEAD"}, {0, 128});
}

std::expected<GitOutput, RepositoryError> run_upstream(const GitSettings& settings, const platform::CancelToken& cancel,
                                                       const std::filesystem::path& directory) {
  // Git exits with 128 when the branch has no upstream or HEAD is detached.
  return run_in(settings, cancel, directory, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"},
                {0, 128});
}

std::expected<std::optional<std::string>, RepositoryError> upstream_from_output(const GitOutput& output) {
  // An accepted failure means no upstream, which is a valid result and not an error.
  if (output.exit_code != 0) return std::optional<std::string>{};
  // A ref name keeps its bytes: Git allows names that are not UTF-8.
  const auto lines = split_record_lines(output.stdout_bytes);
  // After a success exactly one name is expected; empty output or a second line is malformed.
  if (lines.size() != 1) return Error(RepositoryError::malformed(kUpstreamName));
  return std::optional<std::string>{std::string(lines.front())};
}

}  // namespace ovix::git::repository
