#include "platform/large_blocks.hpp"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

namespace ovix::platform {

namespace {

struct Held {
  std::uintptr_t block = 0;  // what allocate_large_block returned
  void* mapping = nullptr;   // the whole mapping, alignment slack included
  std::size_t mapped = 0;
};

// A fixed table: growing one would itself allocate. Past it, requests fall back to malloc.
constexpr std::size_t kMostHeld = 1024;

constinit std::mutex held_mutex;
constinit std::array<Held, kMostHeld> held{};
constinit std::size_t held_count = 0;

}  // namespace

void* allocate_large_block(std::size_t bytes) noexcept {
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kLargeBlock) return nullptr;
  const std::size_t length = (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
  // A large block of slack lets the block start on a boundary wherever the mapping lands; the
  // slack is never touched, so it costs address space only.
  const std::size_t mapped = length + kLargeBlock;
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t block = (start + kLargeBlock - 1) & ~(kLargeBlock - 1);
  {
    std::lock_guard lock(held_mutex);
    if (held_count == held.size()) {
      ::munmap(mapping, mapped);
      return nullptr;
    }
    held[held_count++] = Held{block, mapping, mapped};
  }
  // Only advice: where huge pages are off the block fills 4 KiB at a time, as any other.
  (void)::madvise(reinterpret_cast<void*>(block), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(block);
}

bool release_large_block(void* block) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  if (at == 0 || (at & (kLargeBlock - 1)) != 0) return false;
  Held found;
  {
    std::lock_guard lock(held_mutex);
    std::size_t i = 0;
    while (i < held_count && held[i].block != at) ++i;
    if (i == held_count) return false;
    found = held[i];
    held[i] = held[--held_count];
  }
  ::munmap(found.mapping, found.mapped);
  return true;
}

std::size_t large_blocks_held() noexcept {
  std::lock_guard lock(held_mutex);
  return held_count;
}

}  // namespace ovix::platform

// The program's own operator new and delete: large requests get blocks of their own (see
// large_blocks.hpp), the rest go to malloc as they would. The other forms (arrays, nothrow) are
// the standard library's, which call these. Under the address sanitizer its own versions stay,
// so that it keeps checking every allocation.
#if defined(__SANITIZE_ADDRESS__)
#define OVIX_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVIX_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef OVIX_OWN_OPERATOR_NEW
#define OVIX_OWN_OPERATOR_NEW 1
#endif

#if OVIX_OWN_OPERATOR_NEW

void* operator new(std::size_t bytes) {
  if (bytes >= ovix::platform::kLargeBlock) {
    if (void* block = ovix::platform::allocate_large_block(bytes)) return block;
  }
  while (true) {
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* memory) noexcept {
  if (!ovix::platform::release_large_block(memory)) std::free(memory);
}

void operator delete(void* memory, std::size_t bytes) noexcept {
  if (bytes < ovix::platform::kLargeBlock || !ovix::platform::release_large_block(memory)) std::free(memory);
}

#endif
