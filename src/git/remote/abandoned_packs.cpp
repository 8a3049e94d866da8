#include "git/remote/abandoned_packs.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "platform/cancel_token.hpp"
#include "platform/open_files.hpp"

namespace ovix::git::remote {

namespace fs = std::filesystem;

void remove_abandoned_packs(const fs::path& pack_directory, fs::file_time_type since) {
  std::vector<fs::path> paths;
  std::vector<platform::FileKey> keys;
  std::error_code ec;
  for (fs::directory_iterator entry(pack_directory, ec), end; !ec && entry != end; entry.increment(ec)) {
    if (!entry->path().filename().string().starts_with("tmp_")) continue;
    struct stat facts {};
    if (::lstat(entry->path().c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
    std::error_code time_error;
    const fs::file_time_type written = fs::last_write_time(entry->path(), time_error);
    if (time_error || written < since) continue;
    paths.push_back(entry->path());
    keys.push_back(platform::FileKey{facts.st_dev, facts.st_ino});
  }
  const std::vector<bool> held = platform::held_open(keys);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::error_code removal;
    if (!held[i]) fs::remove(paths[i], removal);
  }
}

void remove_abandoned_packs_of(const fs::path& worktree, const GitSettings& settings, fs::file_time_type since) {
  const platform::CancelToken never;
  auto named = command::run(settings, GitCommand::make(worktree, {"rev-parse", "--git-path", "objects/pack"}), never);
  if (!named) return;
  std::string text = std::move(named->stdout_bytes);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  // Relative to the folder Git ran in.
  remove_abandoned_packs(worktree / fs::path(text), since);
}

}  // namespace ovix::git::remote
