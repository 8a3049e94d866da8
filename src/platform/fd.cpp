/*
 * Closes the held descriptor, if any, then takes the given one.
 */
#include "platform/fd.hpp"

#include <unistd.h>

namespace ovix::platform {

void Fd::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace ovix::platform
