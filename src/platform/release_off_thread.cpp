#include "platform/release_off_thread.hpp"

#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace ovix::platform {

namespace {

void destroy_and_trim(std::move_only_function<void()>& destroy) noexcept {
  destroy();
  // One trim at a time: the first call sets up the allocator's state, and a second one started
  // meanwhile reads it half made (seen where malloc itself is another's, as under the sanitizer).
  static std::mutex trimming;
  const std::lock_guard lock(trimming);
  ::malloc_trim(0);
}

}  // namespace

void bound_allocator_arenas() noexcept {
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) ::mallopt(M_ARENA_MAX, 4);
  // Fixed thresholds: a block of 256 KiB or more is mapped on its own and unmapped when freed,
  // and an arena's free top over 1 MiB is given back. Left to adjust themselves, they rise to the
  // largest block freed so far (a status output, a path list), and from then on such blocks stay
  // in the arenas, where a trim reaches only the main arena's top.
  if (std::getenv("GLIBC_TUNABLES") == nullptr && std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr &&
      std::getenv("MALLOC_TRIM_THRESHOLD_") == nullptr) {
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  }
}

void release_off_thread(std::move_only_function<void()> destroy) noexcept {
  // Kept outside the thread's own copy of its function, which a failed start destroys.
  auto held = std::make_shared<std::move_only_function<void()>>(std::move(destroy));
  try {
    std::thread([held]() noexcept { destroy_and_trim(*held); }).detach();
  } catch (...) {
    destroy_and_trim(*held);
  }
}

}  // namespace ovix::platform
