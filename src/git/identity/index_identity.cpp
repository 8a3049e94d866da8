#include "git/identity/index_identity.hpp"

#include <algorithm>

#include "git/command/runner.hpp"
#include "git/identity/index_listing.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"

namespace ovix::git::identity {
namespace {

std::unexpected<WorktreePathError> git_error(GitProcessError error) {
  return std::unexpected(WorktreePathError{WorktreePathError::Git{std::move(error)}});
}

// HEAD and the index entries of the normalized `paths`, then one entry per path from `read_entry`.
template <class ReadEntry>
std::expected<IndexIdentity, WorktreePathError> read_identity(const std::filesystem::path& repository,
                                                              std::span<const std::filesystem::path> paths,
                                                              const GitSettings& settings,
                                                              const platform::CancelToken& cancel,
                                                              ReadEntry read_entry) {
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

  auto index = read_index_listing(repository, *normalized, index_listing_for(normalized->size()), settings, cancel);
  if (!index) return git_error(std::move(index.error()));
  identity.index = std::move(*index);

  identity.worktree.reserve(normalized->size());
  for (const auto& path : *normalized) {
    auto entry = read_entry(path);
    if (!entry) return std::unexpected(std::move(entry.error()));
    identity.worktree.push_back(std::move(*entry));
  }
  return identity;
}

}  // namespace

std::expected<IndexIdentity, WorktreePathError> read_index_identity(const std::filesystem::path& repository,
                                                                    std::span<const std::filesystem::path> paths,
                                                                    const GitSettings& settings,
                                                                    const platform::CancelToken& cancel) {
  return read_identity(repository, paths, settings, cancel,
                       [&](const std::filesystem::path& path) { return read_hunk_identity_file(repository, path); });
}

std::expected<IndexIdentity, WorktreePathError> read_path_identity(const std::filesystem::path& repository,
                                                                   std::span<const std::filesystem::path> paths,
                                                                   const GitSettings& settings,
                                                                   const platform::CancelToken& cancel) {
  std::size_t kept = 0;
  return read_identity(
      repository, paths, settings, cancel,
      [&](const std::filesystem::path& path) -> std::expected<WorktreeEntry, WorktreePathError> {
        // The same paths with the same bytes spend the budget the same way, so an unchanged
        // worktree reads the same kinds both times.
        const std::size_t cap = std::min(kHunkIdentityLimit, kPathIdentityBudget - kept);
        auto file = read_worktree_file_or_metadata(repository, path, cap);
        if (!file) return std::unexpected(std::move(file.error()));
        // Only file bytes count: they stay within `cap`, so `kept` never passes the budget.
        if (file->kind == WorktreeEntryKind::File) kept += file->content.size();
        return WorktreeEntry{path, file->kind, std::move(file->content)};
      });
}

}  // namespace ovix::git::identity
