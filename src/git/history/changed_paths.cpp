/*
 * Asks `diff-tree` for the names one revision changed and pairs them with the revision text as
 * given, passing a failed run on as a Git read error.
 */
#include "git/history/changed_paths.hpp"

#include "git/history/history_fields.hpp"

namespace ovix::git::history {

std::expected<ChangedPaths, GitReadError> load_changed_paths(const std::filesystem::path& repository,
                                                             std::string_view revision, const GitSettings& settings,
                                                             const platform::CancelToken& cancel) {
  // Without --root a root commit would list nothing, and without -r a change in a subdirectory
  // would show only as the top directory. --no-commit-id keeps the id out of the list of paths.
  auto command = GitCommand::make(repository, {"diff-tree", "--root", "--no-commit-id", "--name-only", "-z", "-r",
                                               "--diff-merges=first-parent", "--find-renames", "--find-copies",
                                               "--end-of-options", revision, "--"});
  auto output = run(settings, command, cancel);
  if (!output) return std::unexpected(GitReadError::git(std::move(output.error())));
  return ChangedPaths{std::string(revision), collect_changed_paths(output->stdout_bytes)};
}

}  // namespace ovix::git::history
