#include "git/identity/index_identity.hpp"

#include "git/command/runner.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"

namespace ovix::git::identity {
namespace {

std::unexpected<WorktreePathError> git_error(GitProcessError error) {
  return std::unexpected(WorktreePathError{WorktreePathError::Git{std::move(error)}});
}

}  // namespace

std::expected<IndexIdentity, WorktreePathError> read_index_identity(const std::filesystem::path& repository,
                                                                    std::span<const std::filesystem::path> paths,
                                                                    const GitSettings& settings,
                                                                    const platform::CancelToken& cancel) {
  auto normalized = normalize_paths(paths);
  if (!normalized) return std::unexpected(std::move(normalized.error()));

  IndexIdentity identity;
  // Exit code 128 is HEAD without a commit; the flag byte tells it apart from a commit.
  auto head = run(settings,
                  GitCommand::make(repository, {"rev-parse", "--verify", "HEAD"}).with_accepted_exit_codes({0, 128}),
                  cancel);
  if (!head) return git_error(std::move(head.error()));
  identity.head.push_back(head->exit_code == 0 ? '\1' : '\0');
  identity.head += head->stdout_bytes;

  // Literal pathspecs: a path named "*" or ":(glob)x" means that file and nothing else, and "--"
  // keeps a path such as "-rf" from being read as an option.
  std::vector<std::string> args{"--literal-pathspecs", "ls-files", "--stage", "-z", "--"};
  args.reserve(args.size() + normalized->size());
  for (const auto& path : *normalized) args.push_back(path.native());
  auto index = run(settings, GitCommand::make(repository, std::move(args)), cancel);
  if (!index) return git_error(std::move(index.error()));
  identity.index = std::move(index->stdout_bytes);

  identity.worktree.reserve(normalized->size());
  for (const auto& path : *normalized) {
    auto entry = read_hunk_identity_file(repository, path);
    if (!entry) return std::unexpected(std::move(entry.error()));
    identity.worktree.push_back(std::move(*entry));
  }
  return identity;
}

}  // namespace ovix::git::identity
