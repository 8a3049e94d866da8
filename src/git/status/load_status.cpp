/*
 * Builds the status arguments, runs Git with them and parses the bytes into a StatusMap, wrapping
 * each failure in the error kind of the step that failed.
 */
#include "git/status/load_status.hpp"

#include "git/command/runner.hpp"
#include "git/status/status_reader.hpp"

namespace ovix::git::status {

std::expected<StatusMap, repository::RepositoryError> load_status(const GitSettings& settings,
                                                                  const platform::CancelToken& cancel,
                                                                  const std::filesystem::path& worktree_root,
                                                                  Submodules submodules) {
  using repository::RepositoryError;
  std::vector<std::string> args(kStatusArgs.begin(), kStatusArgs.end());
  // Overwrites the last argument, so the `--ignore-submodules` option has to stay last in
  // kStatusArgs; an option added after it would be replaced instead.
  if (submodules == Submodules::Left) args.back() = "--ignore-submodules=all";
  auto command = GitCommand::make(worktree_root, std::move(args));
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(RepositoryError::git(std::move(output.error())));
  auto map = parse(worktree_root, output->stdout_bytes);
  if (!map) return std::unexpected(RepositoryError{RepositoryError::Status{map.error()}});
  return std::move(*map);
}

}  // namespace ovix::git::status
