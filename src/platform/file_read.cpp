#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace ovix::platform {

std::expected<std::string, IoError> read_all(int fd) {
  std::string out;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::os("read file", errno));
    }
    if (got == 0) return out;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

std::expected<std::string, IoError> read_file(const std::filesystem::path& path) {
  const Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (!fd) return std::unexpected(IoError::os("open file", errno));
  return read_all(fd.get());
}

NoFollowFile open_regular_nofollow(const std::filesystem::path& path) {
  Fd fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat info {};
  if (!fd) {
    const int open_error = errno;
    if (open_error == ENOENT) return {NoFollowOutcome::Missing, {}, {}};
    // A link gives ELOOP, a socket ENXIO, an unreadable file EACCES: the name's own kind tells
    // them apart.
    if (::lstat(path.c_str(), &info) != 0) {
      const int error = errno;
      if (error == ENOENT) return {NoFollowOutcome::Missing, {}, {}};
      return {NoFollowOutcome::Uninspectable, {}, IoError::os("inspect file", error)};
    }
    if (!S_ISREG(info.st_mode)) return {NoFollowOutcome::NotRegular, {}, {}};
    return {NoFollowOutcome::Unopened, {}, IoError::os("open file", open_error)};
  }
  if (::fstat(fd.get(), &info) != 0) return {NoFollowOutcome::Uninspectable, {}, IoError::os("inspect file", errno)};
  if (!S_ISREG(info.st_mode)) return {NoFollowOutcome::NotRegular, {}, {}};
  return {NoFollowOutcome::Regular, std::move(fd), {}};
}

}  // namespace ovix::platform
