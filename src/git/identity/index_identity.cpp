#include "git/identity/index_identity.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "git/command/runner.hpp"
#include "git/identity/index_listing.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"
#include "platform/side_by_side.hpp"

namespace ovix::git::identity {
namespace {

std::unexpected<WorktreePathError> git_error(GitProcessError error) {
  return std::unexpected(WorktreePathError{WorktreePathError::Git{std::move(error)}});
}

using Entries = std::expected<std::vector<WorktreeEntry>, WorktreePathError>;

// One entry per path from `read_entry`, in order; the first failure ends the reads.
template <class ReadEntry>
Entries read_in_order(std::span<const std::filesystem::path> paths, ReadEntry& read_entry) {
  std::vector<WorktreeEntry> entries;
  entries.reserve(paths.size());
  for (const auto& path : paths) {
    auto entry = read_entry(path);
    if (!entry) return std::unexpected(std::move(entry.error()));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// Most threads that read one identity's files, and the fewest paths worth a thread of its own:
// a file read is mostly system calls, which run side by side well.
constexpr std::size_t kFileReaders = 4;
constexpr std::size_t kPathsPerReader = 64;

// read_in_order with a stateless `read_entry`, the paths split in runs read side by side. The
// failure of the first run that fails is the one returned, as the reads in order would.
template <class ReadEntry>
Entries read_side_by_side(std::span<const std::filesystem::path> paths, const ReadEntry& read_entry) {
  const std::size_t readers = std::clamp<std::size_t>(paths.size() / kPathsPerReader, 1, kFileReaders);
  const auto run_of = [&](std::size_t reader) {
    return paths.subspan(paths.size() * reader / readers,
                         paths.size() * (reader + 1) / readers - paths.size() * reader / readers);
  };
  std::vector<std::optional<Entries>> runs(readers);
  std::vector<std::function<void()>> tasks;
  tasks.reserve(readers);
  for (std::size_t reader = 0; reader < readers; ++reader) {
    tasks.emplace_back([&, reader] { runs[reader] = read_in_order(run_of(reader), read_entry); });
  }
  platform::run_side_by_side(tasks);
  std::vector<WorktreeEntry> entries;
  entries.reserve(paths.size());
  for (auto& run : runs) {
    if (!*run) return std::unexpected(std::move(run->error()));
    std::ranges::move(**run, std::back_inserter(entries));
  }
  return entries;
}

// HEAD and the index entries of the normalized `paths`, then their worktree entries from
// `read_entries`. The two Git runs and the worktree reads run side by side: each part is a read
// of its own, and the first failure in that order is the one returned.
template <class ReadEntries>
std::expected<IndexIdentity, WorktreePathError> read_identity(const std::filesystem::path& repository,
                                                              std::span<const std::filesystem::path> paths,
                                                              const GitSettings& settings,
                                                              const platform::CancelToken& cancel,
                                                              ReadEntries read_entries) {
  auto normalized = normalize_paths(paths);
  if (!normalized) return std::unexpected(std::move(normalized.error()));

  // Exit code 128 is HEAD without a commit; the flag byte tells it apart from a commit.
  std::optional<std::expected<GitOutput, GitProcessError>> head;
  std::optional<std::expected<std::string, GitProcessError>> index;
  std::optional<Entries> worktree;
  const std::function<void()> tasks[] = {
      [&] {
        head = run(settings,
                   GitCommand::make(repository, {"rev-parse", "--verify", "HEAD"}).with_accepted_exit_codes({0, 128}),
                   cancel);
      },
      [&] { index = read_index_listing(repository, *normalized, index_listing_for(normalized->size()), settings, cancel); },
      [&] { worktree = read_entries(std::span<const std::filesystem::path>(*normalized)); },
  };
  platform::run_side_by_side(tasks);

  if (!*head) return git_error(std::move(head->error()));
  if (!*index) return git_error(std::move(index->error()));
  if (!*worktree) return std::unexpected(std::move(worktree->error()));
  IndexIdentity identity;
  identity.head.push_back((*head)->exit_code == 0 ? '\1' : '\0');
  identity.head += (*head)->stdout_bytes;
  identity.index = std::move(**index);
  identity.index.shrink_to_fit();  // kept with the diff: no room for more
  identity.worktree = std::move(**worktree);
  return identity;
}

}  // namespace

std::expected<IndexIdentity, WorktreePathError> read_index_identity(const std::filesystem::path& repository,
                                                                    std::span<const std::filesystem::path> paths,
                                                                    const GitSettings& settings,
                                                                    const platform::CancelToken& cancel) {
  const auto read_entry = [&](const std::filesystem::path& path) { return read_hunk_identity_file(repository, path); };
  return read_identity(repository, paths, settings, cancel, [&](std::span<const std::filesystem::path> normalized) {
    return read_side_by_side(normalized, read_entry);
  });
}

std::expected<IndexIdentity, WorktreePathError> read_path_identity(const std::filesystem::path& repository,
                                                                   std::span<const std::filesystem::path> paths,
                                                                   const GitSettings& settings,
                                                                   const platform::CancelToken& cancel) {
  std::size_t kept = 0;
  // In order: each file spends what is left of the budget.
  auto read_entry = [&](const std::filesystem::path& path) -> std::expected<WorktreeEntry, WorktreePathError> {
    // The same paths with the same bytes spend the budget the same way, so an unchanged
    // worktree reads the same kinds both times.
    const std::size_t cap = std::min(kHunkIdentityLimit, kPathIdentityBudget - kept);
    auto file = read_worktree_file_or_metadata(repository, path, cap);
    if (!file) return std::unexpected(std::move(file.error()));
    // Only file bytes count: they stay within `cap`, so `kept` never passes the budget.
    if (file->kind == WorktreeEntryKind::File) kept += file->content.size();
    return WorktreeEntry{path, file->kind, std::move(file->content)};
  };
  return read_identity(repository, paths, settings, cancel, [&](std::span<const std::filesystem::path> normalized) {
    return read_in_order(normalized, read_entry);
  });
}

}  // namespace ovix::git::identity
