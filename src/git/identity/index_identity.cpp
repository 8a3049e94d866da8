#include "git/identity/index_identity.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "git/command/runner.hpp"
#include "git/identity/index_listing.hpp"
#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"

namespace ovix::git::identity {
namespace {

std::unexpected<WorktreePathError> git_error(GitProcessError error) {
  return std::unexpected(WorktreePathError{WorktreePathError::Git{std::move(error)}});
}

// Runs `task` on a thread of its own, or on the calling thread when none can be started. join()
// waits for it and throws what it threw, as if it had run on the calling thread.
class SideTask {
 public:
  explicit SideTask(std::function<void()> task) : task_(std::move(task)) {
    try {
      thread_ = std::jthread([this] { run(); });
    } catch (const std::system_error&) {
      run();
    }
  }
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;

  void join() {
    if (thread_.joinable()) thread_.join();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }

 private:
  void run() noexcept {
    try {
      task_();
    } catch (...) {
      thrown_ = std::current_exception();
    }
  }

  std::function<void()> task_;
  std::exception_ptr thrown_;
  std::jthread thread_;  // last: joined before the task it runs goes
};

// HEAD and the index entries of the normalized `paths`, then one entry per path from `read_entry`.
// The two Git runs and the worktree reads run side by side: each part is a read of its own, and
// the first failure in that order is the one returned.
template <class ReadEntry>
std::expected<IndexIdentity, WorktreePathError> read_identity(const std::filesystem::path& repository,
                                                              std::span<const std::filesystem::path> paths,
                                                              const GitSettings& settings,
                                                              const platform::CancelToken& cancel,
                                                              ReadEntry read_entry) {
  auto normalized = normalize_paths(paths);
  if (!normalized) return std::unexpected(std::move(normalized.error()));

  // Exit code 128 is HEAD without a commit; the flag byte tells it apart from a commit.
  std::optional<std::expected<GitOutput, GitProcessError>> head;
  SideTask head_run([&] {
    head = run(settings,
               GitCommand::make(repository, {"rev-parse", "--verify", "HEAD"}).with_accepted_exit_codes({0, 128}),
               cancel);
  });
  std::optional<std::expected<std::string, GitProcessError>> index;
  SideTask index_run([&] {
    index = read_index_listing(repository, *normalized, index_listing_for(normalized->size()), settings, cancel);
  });
  std::vector<WorktreeEntry> worktree;
  std::optional<WorktreePathError> worktree_error;
  worktree.reserve(normalized->size());
  for (const auto& path : *normalized) {
    auto entry = read_entry(path);
    if (!entry) {
      worktree_error = std::move(entry.error());
      break;
    }
    worktree.push_back(std::move(*entry));
  }
  head_run.join();
  index_run.join();

  if (!*head) return git_error(std::move(head->error()));
  if (!*index) return git_error(std::move(index->error()));
  if (worktree_error) return std::unexpected(std::move(*worktree_error));
  IndexIdentity identity;
  identity.head.push_back((*head)->exit_code == 0 ? '\1' : '\0');
  identity.head += (*head)->stdout_bytes;
  identity.index = std::move(**index);
  identity.worktree = std::move(worktree);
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
