#pragma once

// Whether any process still holds a file open. The kernel answers that for a file this process
// owns (a write lease is granted only on a file nobody else has open), whoever the other process
// is. For any other file /proc is read, where the descriptors of a process this process may not
// inspect (another user's, or a non-dumpable one) stay hidden: such a process is taken to hold
// every file it could have created, that is every file owned by one of its user ids, since the
// process writing a file is the one that created it.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace ovix::platform {

struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  friend bool operator==(const FileKey&, const FileKey&) = default;
};

struct OpenFile {
  std::filesystem::path path;
  FileKey key;  // what was found at the path
};

// One process as /proc shows it.
struct ProcessView {
  enum class Kind {
    Listed,  // its descriptors could be read
    Ended,   // gone, or a zombie: it holds nothing
    Hidden,  // alive, but its descriptors may not be read
  };
  Kind kind = Kind::Ended;
  // Listed: the files its descriptors refer to.
  std::vector<FileKey> files;
  // Hidden: its real, effective, saved and file-system user ids; empty when even those could
  // not be read, and then it may hold any file.
  std::vector<uid_t> users;
};

// Where the answers come from: the kernel and /proc; a test puts its own in place.
class FileHolders {
 public:
  virtual ~FileHolders() = default;
  // Whether anyone else has `file` open, as the kernel says it; nothing when it cannot say (the
  // file is another user's, its file system has no leases, something else is at the path now).
  virtual std::optional<bool> opened_elsewhere(const OpenFile& file) const = 0;
  // Every process id, or nothing when the listing is incomplete.
  virtual std::optional<std::vector<int>> processes() const = 0;
  virtual ProcessView process(int pid) const = 0;
};

// The real kernel and /proc.
const FileHolders& system_file_holders();

// For each of `files`, whether some process holds it open or may hold it without this process
// being able to see it. Without a complete listing of the processes, every file the kernel did
// not answer for may be held.
std::vector<bool> held_open(std::span<const OpenFile> files, const FileHolders& holders = system_file_holders());

}  // namespace ovix::platform
