#pragma once

// Git keeps the pack it is receiving in objects/pack under a temporary name (tmp_pack_*, with
// tmp_idx_* and the like) and does not remove it when it is told to end, so a fetch that ovix
// stops leaves it behind, as large as what had arrived. These are found and removed once the
// fetch's processes are gone.

#include <chrono>
#include <filesystem>

#include "git/command/git_settings.hpp"
#include "platform/open_files.hpp"

namespace ovix::git::remote {

// Removes the temporary files in `pack_directory` written at or after `since` that no process
// holds open: an older one, or one a Git of someone else is still writing, is left alone, also
// when that Git's descriptors cannot be seen (see platform::held_open). A file still held is looked at
// again until `patience` has passed (a process just killed may not have closed it yet).
void remove_abandoned_packs(const std::filesystem::path& pack_directory, std::filesystem::file_time_type since,
                            std::chrono::milliseconds patience = {},
                            const platform::FileHolders& holders = platform::system_file_holders());

// The same for the repository a fetch ran in (`worktree`, as the fetch was started with -C),
// whose pack folder Git names. False when Git could not name it, so nothing was looked at.
bool remove_abandoned_packs_of(const std::filesystem::path& worktree, const GitSettings& settings,
                               std::filesystem::file_time_type since, std::chrono::milliseconds patience = {});

// A fetch or pull receiving into the repository of `worktree` since `since`, on a process-wide
// list for as long as it lives. It leaves the list when it is dropped after `settle` (its Git
// ended by itself, or its pack folder was swept); otherwise it stays there, so that the run's
// tear-down sweeps the folder once every Git group has ended (a signal that ends ovix ends the
// fetch's Git from outside the job, which may never get to its own sweep).
class Receive {
 public:
  Receive(std::filesystem::path worktree, std::filesystem::file_time_type since);
  ~Receive();
  Receive(const Receive&) = delete;
  Receive& operator=(const Receive&) = delete;

  void settle() { settled_ = true; }

 private:
  unsigned long long id_;
  bool settled_ = false;
};

// For the tear-down of a run, once every Git group it started has ended: removes the abandoned
// packs of every receive on the list (running or left unswept), a file still held being looked
// at again for up to `patience`, and empties the list. Never throws.
void remove_packs_of_stopped_receives(const GitSettings& settings, std::chrono::milliseconds patience) noexcept;

}  // namespace ovix::git::remote
