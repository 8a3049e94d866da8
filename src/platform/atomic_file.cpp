#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ovix::platform {

int FileCalls::stat(const char* path, struct stat& info) const { return ::stat(path, &info); }
int FileCalls::lstat(const char* path, struct stat& info) const { return ::lstat(path, &info); }
ssize_t FileCalls::readlink(const char* path, char* buffer, std::size_t size) const {
  return ::readlink(path, buffer, size);
}
int FileCalls::mkdir(const char* path, mode_t mode) const { return ::mkdir(path, mode); }
int FileCalls::open(const char* path, int flags, mode_t mode) const { return ::open(path, flags, mode); }
ssize_t FileCalls::write(int fd, const void* data, std::size_t size) const { return ::write(fd, data, size); }
int FileCalls::fchmod(int fd, mode_t mode) const { return ::fchmod(fd, mode); }
int FileCalls::fsync(int fd) const { return ::fsync(fd); }
int FileCalls::close(int fd) const { return ::close(fd); }
int FileCalls::rename(const char* from, const char* to) const { return ::rename(from, to); }
int FileCalls::unlink(const char* path) const { return ::unlink(path); }
int FileCalls::mkostemp(char* name_template, int flags) const { return ::mkostemp(name_template, flags); }

const FileCalls& system_file_calls() {
  static const FileCalls calls;
  return calls;
}

namespace {

using Result = std::expected<void, ReplaceError>;

Result io_error(int code) { return std::unexpected(ReplaceError{ReplaceFailure::Io, code, {}}); }

// The file `target` finally names: `target` itself unless it is a link, else the end of the chain
// of links from it. A relative link is read from the folder of the link that holds it; the path is
// not tidied lexically, since `..` after a linked folder leads elsewhere than the text suggests.
std::expected<std::filesystem::path, ReplaceError> final_target(const std::filesystem::path& target,
                                                                const FileCalls& calls) {
  std::filesystem::path current = target;
  for (unsigned hops = 0;; ++hops) {
    struct stat info {};
    if (calls.lstat(current.c_str(), info) != 0) {
      const int error = errno;
      // Nothing at the target itself is a new file; the later steps report anything else.
      if (hops == 0) return current;
      if (error == ENOENT) return std::unexpected(ReplaceError{ReplaceFailure::DanglingLink, ENOENT, current});
      return std::unexpected(ReplaceError{ReplaceFailure::Io, error, {}});
    }
    if (!S_ISLNK(info.st_mode)) return current;
    if (hops == kMaxLinkHops) return std::unexpected(ReplaceError{ReplaceFailure::Io, ELOOP, {}});
    // st_size is the length of a link's text, but some file systems report 0: grow until it fits.
    std::string text(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 256, '\0');
    for (;;) {
      const ssize_t got = calls.readlink(current.c_str(), text.data(), text.size());
      if (got < 0) return std::unexpected(ReplaceError{ReplaceFailure::Io, errno, {}});
      if (static_cast<std::size_t>(got) < text.size()) {
        text.resize(static_cast<std::size_t>(got));
        break;
      }
      text.resize(text.size() * 2);
    }
    const std::filesystem::path named(text);
    current = named.is_absolute() ? named : current.parent_path() / named;
  }
}

// Creates `folder` and its missing ancestors, each with mode 0700.
Result ensure_folder(const std::filesystem::path& folder, const FileCalls& calls) {
  struct stat info {};
  if (calls.stat(folder.c_str(), info) == 0) {
    return S_ISDIR(info.st_mode) ? Result{} : io_error(ENOTDIR);
  }
  if (errno != ENOENT) return io_error(errno);
  const auto parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    if (auto made = ensure_folder(parent, calls); !made) return made;
  }
  if (calls.mkdir(folder.c_str(), 0700) == 0) return {};
  const int error = errno;
  // Someone else may have made it meanwhile.
  if (error == EEXIST && calls.stat(folder.c_str(), info) == 0 && S_ISDIR(info.st_mode)) return {};
  return io_error(error);
}

Result write_fully(int fd, std::string_view bytes, const FileCalls& calls) {
  while (!bytes.empty()) {
    const ssize_t wrote = calls.write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    // A write that takes nothing would loop for ever.
    if (wrote == 0) return io_error(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

// Writes, flushes and closes the temporary file, then renames it over the target. The
// descriptor is closed in every case.
Result fill_and_rename(int fd, const std::filesystem::path& temporary, const std::filesystem::path& target,
                       std::string_view bytes, std::optional<mode_t> keep_mode, const FileCalls& calls) {
  Result result;
  if (keep_mode && calls.fchmod(fd, *keep_mode) != 0) result = io_error(errno);
  if (result) result = write_fully(fd, bytes, calls);
  if (result && calls.fsync(fd) != 0) result = io_error(errno);
  // close is checked: some file systems report a lost write only there. The descriptor is gone
  // afterwards whatever close answered.
  if (calls.close(fd) != 0 && result) result = io_error(errno);
  if (result && calls.rename(temporary.c_str(), target.c_str()) != 0) result = io_error(errno);
  return result;
}

Result flush_folder(const std::filesystem::path& folder, const FileCalls& calls) {
  const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return io_error(errno);
  Result result;
  if (calls.fsync(fd) != 0) result = io_error(errno);
  if (calls.close(fd) != 0 && result) result = io_error(errno);
  return result;
}

}  // namespace

Result replace_file_atomically(const std::filesystem::path& given, std::string_view bytes,
                               const std::function<std::string(unsigned attempt)>& temporary_name,
                               const FileCalls& calls) {
  const auto resolved = final_target(given, calls);
  if (!resolved) return std::unexpected(resolved.error());
  const std::filesystem::path& target = *resolved;
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (auto made = ensure_folder(folder, calls); !made) return made;

  std::optional<mode_t> keep_mode;
  struct stat info {};
  if (calls.stat(target.c_str(), info) == 0) keep_mode = info.st_mode & 0777;

  for (unsigned attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const auto temporary = folder / temporary_name(attempt);
    const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return io_error(errno);
    }
    if (auto replaced = fill_and_rename(fd, temporary, target, bytes, keep_mode, calls); !replaced) {
      calls.unlink(temporary.c_str());  // best effort; the first error is the one reported
      return replaced;
    }
    return flush_folder(folder, calls);
  }
  return std::unexpected(ReplaceError{ReplaceFailure::NoTemporaryName, EEXIST});
}

}  // namespace ovix::platform
