#include "platform/release_off_thread.hpp"

#include <malloc.h>

#include <cstdlib>
#include <thread>

namespace ovix::platform {

namespace {

void destroy_and_trim(std::move_only_function<void()>& destroy) noexcept {
  destroy();
  ::malloc_trim(0);
}

}  // namespace

void bound_allocator_arenas() noexcept {
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) ::mallopt(M_ARENA_MAX, 4);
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
