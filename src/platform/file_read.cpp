/*
 * Reads files through descriptors and returns failures as values. The path-based functions open
 * the file themselves; the bounded read then checks kind and size on the open descriptor, so the
 * path is not looked up again between check and read. The no-follow opener checks the same way but
 * hands the descriptor over unread, which suits it to the descriptor-based readers.
 */
#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // O_NOCTTY keeps a terminal opened by this path from becoming the controlling terminal.
  const Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (!fd) return std::unexpected(IoError::os("open file", errno));
  return read_all(fd.get());
}

std::expected<std::string, RegularReadError> read_regular_file(const std::filesystem::path& path,
                                                               std::size_t limit) {
  // Non-blocking, so a FIFO with no writer opens at once instead of waiting for one.
  const Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (!fd) {
    const int error = errno;
    if (error == ENOENT) return std::unexpected(RegularReadError{RegularReadFailure::Missing, {}, 0});
    // A socket, or a device without a driver.
    if (error == ENXIO) return std::unexpected(RegularReadError{RegularReadFailure::NotRegular, {}, 0});
    return std::unexpected(RegularReadError{RegularReadFailure::Io, IoError::from_errno(error), 0});
  }
  return read_regular_fd(fd.get(), limit);
}

std::expected<std::string, RegularReadError> read_regular_fd(int fd, std::size_t limit) {
  using Failure = RegularReadFailure;
  const auto failed = [](Failure kind, int error = 0, std::uint64_t size = 0) {
    return std::unexpected(RegularReadError{kind, error == 0 ? IoError{} : IoError::from_errno(error), size});
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(Failure::Io, errno);
  if (S_ISDIR(info.st_mode)) return failed(Failure::Io, EISDIR);
  if (!S_ISREG(info.st_mode)) return failed(Failure::NotRegular);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // An early refusal only: files under /proc report size 0 and pass, and a file may still grow, so
  // the loop below enforces the limit by itself.
  if (size > limit) return failed(Failure::TooLarge, 0, size);
  // A regular file never waits, but a lock held by another process could make reads answer EAGAIN.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0) {
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }

  std::string out;
  std::array<char, 65536> buffer{};
  while (out.size() <= limit) {
    // One byte beyond the limit is enough to see that the file grew past it.
    const std::size_t room = limit - out.size();
    // With a limit of 10 and 4 bytes read, room is 6 and 7 bytes are asked for; getting all 7
    // makes 11 and ends the loop. At exactly 10, one byte is still asked for, so want is never 0
    // and a result of 0 can only mean end of file.
    const std::size_t want = room < buffer.size() ? room + 1 : buffer.size();
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(Failure::Io, errno);
    }
    if (got == 0) return out;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // The size from fstat may be out of date when the file grew, so the larger of it and the bytes
  // read is reported.
  return failed(Failure::TooLarge, 0, std::max<std::uint64_t>(size, out.size()));
}

NoFollowFile open_regular_nofollow(const std::filesystem::path& path) {
  Fd fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat info {};
  if (!fd) {
    // Saved now because the lstat below may overwrite errno.
    const int open_error = errno;
    if (open_error == ENOENT) return {NoFollowOutcome::Missing, {}, {}};
    // A link gives ELOOP, a socket ENXIO, an unreadable file EACCES: the name's own kind tells
    // them apart.
    if (::lstat(path.c_str(), &info) != 0) {
      const int error = errno;
      if (error == ENOENT) return {NoFollowOutcome::Missing, {}, {}};
      return {NoFollowOutcome::Uninspectable, {}, IoError::os("inspect file", error)};
    }
    // This second lookup only explains why the open failed; no descriptor comes from it. Since
    // lstat does not follow links, a link ends up here as NotRegular.
    if (!S_ISREG(info.st_mode)) return {NoFollowOutcome::NotRegular, {}, {}};
    return {NoFollowOutcome::Unopened, {}, IoError::os("open file", open_error)};
  }
  if (::fstat(fd.get(), &info) != 0) return {NoFollowOutcome::Uninspectable, {}, IoError::os("inspect file", errno)};
  if (!S_ISREG(info.st_mode)) return {NoFollowOutcome::NotRegular, {}, {}};
  return {NoFollowOutcome::Regular, std::move(fd), {}};
}

}  // namespace ovix::platform
