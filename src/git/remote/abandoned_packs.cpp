/*
 * Deletes temporary pack files left by stopped fetches, in two ways. A caller can sweep one
 * repository directly, while each Receive also keeps an entry in a process-wide list that the
 * tear-down empties and sweeps. Both ways ask Git for the pack folder, collect candidates once and
 * delete those that no process holds open. The list is shared between threads and is touched only
 * under its mutex.
 */
#include "git/remote/abandoned_packs.hpp"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "git/command/runner.hpp"
#include "platform/cancel_token.hpp"
#include "platform/open_files.hpp"

namespace ovix::git::remote {

namespace fs = std::filesystem;

namespace {

std::vector<platform::OpenFile> temporary_files(const fs::path& pack_directory, fs::file_time_type since) {
  std::vector<platform::OpenFile> found;
  std::error_code ec;
  // A missing or unreadable folder ends the loop through the error code, and whatever was found
  // until then is returned.
  for (fs::directory_iterator entry(pack_directory, ec), end; !ec && entry != end; entry.increment(ec)) {
    if (!entry->path().filename().string().starts_with("tmp_")) continue;
    struct stat facts {};
    // lstat does not follow links, so a symbolic link named tmp_* is passed over, as are folders.
    if (::lstat(entry->path().c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
    std::error_code time_error;
    const fs::file_time_type written = fs::last_write_time(entry->path(), time_error);
    if (time_error || written < since) continue;
    found.push_back(platform::OpenFile{entry->path(), platform::FileKey{facts.st_dev, facts.st_ino, facts.st_uid}});
  }
  return found;
}

struct ListedReceive {
  unsigned long long id;
  fs::path worktree;
  fs::file_time_type since;
};

struct ReceiveList {
  std::mutex mutex;
  std::vector<ListedReceive> receives;
  unsigned long long next_id = 0;
};

// Never destroyed: detached sync jobs may still leave the list while the process exits.
ReceiveList& receive_list() {
  static ReceiveList* list = new ReceiveList;
  return *list;
}

}  // namespace

void remove_abandoned_packs(const fs::path& pack_directory, fs::file_time_type since,
                            std::chrono::milliseconds patience, const platform::FileHolders& holders) {
  // Candidates are gathered once: a temporary file that appears during the wait is not considered.
  std::vector<platform::OpenFile> left = temporary_files(pack_directory, since);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const std::vector<bool> held = platform::held_open(left, holders);
    std::vector<platform::OpenFile> still_held;
    for (std::size_t i = 0; i < left.size(); ++i) {
      std::error_code removal;
      if (held[i]) {
        still_held.push_back(std::move(left[i]));
      } else {
        // A failed removal is ignored and the file is not tried again, since only held files go on
        // to the next round.
        fs::remove(left[i].path, removal);
      }
    }
    // The deadline is tested after a full pass, so zero patience still means one look at every
    // file.
    if (still_held.empty() || std::chrono::steady_clock::now() >= deadline) return;
    left = std::move(still_held);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool remove_abandoned_packs_of(const fs::path& worktree, const GitSettings& settings, fs::file_time_type since,
                               std::chrono::milliseconds patience) {
  // A fresh token, so that a cancelled fetch does not also cancel the lookup needed to clean up
  // after it.
  const platform::CancelToken never;
  // Git is asked because a linked worktree keeps its objects in the main repository's folder. An
  // absolute answer also works, as joining it to the worktree path yields the absolute path alone.
  auto named = command::run(settings, GitCommand::make(worktree, {"rev-parse", "--git-path", "objects/pack"}), never);
  if (!named) return false;
  // One path and its line feed: the path may hold line breaks of its own.
  std::string text = std::move(named->stdout_bytes);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return false;
  // Relative to the folder Git ran in.
  remove_abandoned_packs(worktree / fs::path(text), since, patience);
  return true;
}

Receive::Receive(fs::path worktree, fs::file_time_type since) {
  ReceiveList& list = receive_list();
  const std::lock_guard lock(list.mutex);
  // Ids tell apart two receives into the same worktree, so each removes only its own entry.
  id_ = list.next_id++;
  list.receives.push_back(ListedReceive{id_, std::move(worktree), since});
}

Receive::~Receive() {
  // Without settle the entry outlives the object and waits for the tear-down sweep.
  if (!settled_) return;
  ReceiveList& list = receive_list();
  const std::lock_guard lock(list.mutex);
  // Finds nothing, harmlessly, when the tear-down has already taken the entries.
  std::erase_if(list.receives, [&](const ListedReceive& listed) { return listed.id == id_; });
}

void remove_packs_of_stopped_receives(const GitSettings& settings, std::chrono::milliseconds patience) noexcept {
  try {
    std::vector<ListedReceive> receives;
    {
      ReceiveList& list = receive_list();
      const std::lock_guard lock(list.mutex);
      // The entries are taken out under the lock and swept after its release: a sweep runs Git and
      // may sleep, and would otherwise block every Receive being created or settled meanwhile.
      receives.swap(list.receives);
    }
    for (const ListedReceive& receive : receives) {
      remove_abandoned_packs_of(receive.worktree, settings, receive.since, patience);
    }
  } catch (...) {
    // What is not removed now stays, as it would without this sweep.
  }
}

}  // namespace ovix::git::remote
