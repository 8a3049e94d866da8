#pragma once

// Whether any process still holds a file open, as far as /proc shows this process (the
// descriptors of processes it may not inspect stay hidden).

#include <sys/types.h>

#include <span>
#include <vector>

namespace ovix::platform {

struct FileKey {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileKey&, const FileKey&) = default;
};

// For each of `files`, whether some open descriptor of some process refers to it.
std::vector<bool> held_open(std::span<const FileKey> files);

}  // namespace ovix::platform
