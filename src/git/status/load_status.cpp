#include "git/status/load_status.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "git/command/runner.hpp"
#include "git/status/status_reader.hpp"
#include "platform/large_blocks.hpp"

namespace ovix::git::status {

namespace {

// A status still running after this long is of a large tree: its output and the arrays read from
// it take many megabytes (some 18 MiB for 100,000 entries), whose pages are made meanwhile, while
// Git works, instead of one fault at a time once it has ended. The caller unmaps what was not used
// (platform::cool_large_blocks) once its load is done.
constexpr auto kWarmAfter = std::chrono::milliseconds(20);
constexpr std::size_t kWarmBytes = std::size_t{24} * 1024 * 1024;

std::jthread start_warming() {
  try {
    return std::jthread([](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any woken;
      std::unique_lock lock(mutex);
      woken.wait_for(lock, stop, kWarmAfter, [] { return false; });
      if (!stop.stop_requested()) platform::warm_large_blocks(kWarmBytes, stop);
    });
  } catch (const std::system_error&) {
    return {};  // the pages are made as they are first written
  }
}

}  // namespace

std::expected<StatusMap, repository::RepositoryError> load_status(const GitSettings& settings,
                                                                  const platform::CancelToken& cancel,
                                                                  const std::filesystem::path& worktree_root,
                                                                  Submodules submodules) {
  using repository::RepositoryError;
  std::vector<std::string> args(kStatusArgs.begin(), kStatusArgs.end());
  if (submodules == Submodules::Left) args.back() = "--ignore-submodules=all";
  auto command = GitCommand::make(worktree_root, std::move(args));
  std::jthread warming = start_warming();
  auto output = run(settings, command, cancel);
  // What is made by now is what the output has not taken yet; the rest is made as it is used.
  warming.request_stop();
  if (!output) return std::unexpected(RepositoryError::git(std::move(output.error())));
  auto map = parse(worktree_root, output->stdout_bytes);
  if (!map) return std::unexpected(RepositoryError{RepositoryError::Status{map.error()}});
  return std::move(*map);
}

}  // namespace ovix::git::status
