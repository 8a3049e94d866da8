#include "platform/open_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace ovix::platform {

std::vector<bool> held_open(std::span<const FileKey> files) {
  namespace fs = std::filesystem;
  std::vector<bool> held(files.size(), false);
  if (files.empty()) return held;
  std::error_code ec;
  for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
    const std::string name = process->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends meanwhile holds nothing any more.
    std::error_code gone;
    for (fs::directory_iterator fd(process->path() / "fd", gone); !gone && fd != end; fd.increment(gone)) {
      struct stat target {};
      // stat follows the descriptor's link to the open file itself, renamed or not.
      if (::stat(fd->path().c_str(), &target) != 0) continue;
      const FileKey key{target.st_dev, target.st_ino};
      auto found = std::find(files.begin(), files.end(), key);
      if (found != files.end()) held[static_cast<std::size_t>(found - files.begin())] = true;
    }
  }
  // Without a complete listing nothing can be said to be free.
  if (ec) held.assign(files.size(), true);
  return held;
}

}  // namespace ovix::platform
