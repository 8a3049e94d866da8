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
  std::uintptr_t block = 0;  // what allocate_large_block returned: the whole mapping
  std::size_t length = 0;
};

// A fixed table: growing one would itself allocate. Past it, requests fall back to malloc.
constexpr std::size_t kMostHeld = 1024;

constinit std::mutex held_mutex;
constinit std::array<Held, kMostHeld> held{};
constinit std::size_t held_count = 0;
// What is left of the warm range: [warm_next, warm_end).
constinit std::uintptr_t warm_next = 0;
constinit std::uintptr_t warm_end = 0;

void unmap(std::uintptr_t from, std::uintptr_t to) noexcept {
  if (to > from) ::munmap(reinterpret_cast<void*>(from), to - from);
}

// `bytes` rounded up to whole large blocks; none past what a mapping can hold.
std::size_t whole_blocks(std::size_t bytes) noexcept {
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kLargeBlock) return 0;
  return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
}

// A mapping of `length` bytes (whole large blocks) at a kLargeBlock boundary, advised for huge
// pages; 0 when it cannot be made. A large block of slack lets it start on a boundary wherever the
// mapping lands; the slack goes at once, so that the block is the whole mapping at its address.
std::uintptr_t map_on_boundary(std::size_t length) noexcept {
  const std::size_t mapped = length + kLargeBlock;
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return 0;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t block = (start + kLargeBlock - 1) & ~(kLargeBlock - 1);
  unmap(start, block);
  unmap(block + length, start + mapped);
  // Only advice: where huge pages are off the block fills 4 KiB at a time, as any other.
  (void)::madvise(reinterpret_cast<void*>(block), length, MADV_HUGEPAGE);
  return block;
}

// Lists a block as held; false when the table is full. Called with held_mutex locked.
bool hold(std::uintptr_t block, std::size_t length) noexcept {
  if (held_count == held.size()) return false;
  held[held_count++] = Held{block, length};
  return true;
}

// Takes `length` bytes from the start of the warm range, when it has them. Called with
// held_mutex locked.
void* take_warm(std::size_t length) noexcept {
  if (warm_end - warm_next < length || !hold(warm_next, length)) return nullptr;
  // A block of the range is a mapping of its own: unmapping it leaves the rest as it is.
  const std::uintptr_t block = warm_next;
  warm_next += length;
  return reinterpret_cast<void*>(block);
}

}  // namespace

void make_pages(void* at, std::size_t bytes) noexcept {
  // Fills in a range's pages as writing to each would, without writing (Linux 5.14).
#ifdef MADV_POPULATE_WRITE
  constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
  constexpr int kPopulateWrite = 23;
#endif
  (void)::madvise(at, bytes, kPopulateWrite);
}

void warm_large_blocks(std::size_t bytes, std::stop_token stop) noexcept {
  const std::size_t length = whole_blocks(bytes);
  if (length == 0) return;
  {
    std::lock_guard lock(held_mutex);
    if (warm_next != warm_end) return;
  }
  const std::uintptr_t first = map_on_boundary(length);
  if (first == 0) return;
  {
    std::lock_guard lock(held_mutex);
    if (warm_next != warm_end) {
      unmap(first, first + length);  // another caller's range came first
      return;
    }
    warm_next = first;
    warm_end = first + length;
  }
  for (std::uintptr_t at = first; at < first + length && !stop.stop_requested(); at += kLargeBlock) {
    {
      // A block already handed out is its owner's to fill; a range cooled meanwhile is gone.
      std::lock_guard lock(held_mutex);
      if (at < warm_next || warm_end != first + length) continue;
    }
    // Outside the lock: making a large block's pages takes milliseconds. Were the range cooled
    // meanwhile, the call fails on the unmapped range or makes pages of whatever is mapped there
    // now, which it leaves as they read.
    make_pages(reinterpret_cast<void*>(at), kLargeBlock);
  }
}

void cool_large_blocks() noexcept {
  std::lock_guard lock(held_mutex);
  unmap(warm_next, warm_end);
  warm_next = warm_end = 0;
}

std::size_t warm_bytes_left() noexcept {
  std::lock_guard lock(held_mutex);
  return warm_end - warm_next;
}

void* allocate_large_block(std::size_t bytes) noexcept {
  const std::size_t length = whole_blocks(bytes == 0 ? 1 : bytes);
  if (length == 0) return nullptr;
  {
    std::lock_guard lock(held_mutex);
    if (void* block = take_warm(length)) return block;
  }
  const std::uintptr_t block = map_on_boundary(length);
  if (block == 0) return nullptr;
  {
    std::lock_guard lock(held_mutex);
    if (!hold(block, length)) {
      unmap(block, block + length);
      return nullptr;
    }
  }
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
  unmap(found.block, found.block + found.length);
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
