#pragma once

// Replacing a file so that readers see either the old or the new content, never a mix: the new
// bytes go to a fresh temporary file in the target's folder, reach the disk, and are renamed over
// the target; the folder is then flushed so the rename itself survives a crash.
//
// A target that is a symbolic link is followed to the file it finally names, which is replaced in
// its own folder: the link stays a link (a configuration kept in a dotfiles checkout, say).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovix::platform {

// The system calls file replacement and temporary files go through, so tests can inject short
// writes and failures. Each returns what the call of the same name returns and sets errno the same
// way.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int stat(const char* path, struct stat& info) const;
  virtual int lstat(const char* path, struct stat& info) const;
  virtual ssize_t readlink(const char* path, char* buffer, std::size_t size) const;
  virtual int mkdir(const char* path, mode_t mode) const;
  virtual int open(const char* path, int flags, mode_t mode) const;
  virtual ssize_t write(int fd, const void* data, std::size_t size) const;
  virtual int fchmod(int fd, mode_t mode) const;
  virtual int fsync(int fd) const;
  virtual int close(int fd) const;
  virtual int rename(const char* from, const char* to) const;
  virtual int unlink(const char* path) const;
  virtual int mkostemp(char* name_template, int flags) const;
};

const FileCalls& system_file_calls();

inline constexpr unsigned kTemporaryAttempts = 1000;

enum class ReplaceFailure : std::uint8_t {
  Io,               // `code` is the errno of the failed step
  NoTemporaryName,  // every temporary name already existed
  DanglingLink,     // the target is a link, and `missing` (what it finally names) does not exist
};

struct ReplaceError {
  ReplaceFailure kind = ReplaceFailure::Io;
  int code = 0;
  std::filesystem::path missing{};
};

// Links followed before giving up with ELOOP, as the kernel does.
inline constexpr unsigned kMaxLinkHops = 40;

// Replaces `target` with `bytes`; when `target` is a link, the file it finally names is replaced
// instead, and a link to nothing is refused before anything is written. Missing folders are
// created with mode 0700. The temporary file is `temporary_name(attempt)` in that file's folder, created new for attempts 0, 1, ... up to
// kTemporaryAttempts - 1; a name that exists is skipped and left alone. The permission bits of a
// target that exists are kept; a new file gets 0600. On failure the target keeps its content and
// the temporary file is removed.
std::expected<void, ReplaceError> replace_file_atomically(
    const std::filesystem::path& target, std::string_view bytes,
    const std::function<std::string(unsigned attempt)>& temporary_name,
    const FileCalls& calls = system_file_calls());

}  // namespace ovix::platform
