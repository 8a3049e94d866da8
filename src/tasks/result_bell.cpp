#include "tasks/result_bell.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ovix::tasks {

int result_bell_fd() {
  static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

void ring_result_bell() {
  const int fd = result_bell_fd();
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // A failure can only be a counter that is already full: the bell has rung either way.
  (void)!::write(fd, &one, sizeof one);
}

void clear_result_bell() {
  const int fd = result_bell_fd();
  if (fd < 0) return;
  std::uint64_t count = 0;
  (void)!::read(fd, &count, sizeof count);
}

}  // namespace ovix::tasks
