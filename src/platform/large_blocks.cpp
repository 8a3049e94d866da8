#include "platform/large_blocks.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace ovix::platform {

namespace {

// `bytes` rounded up to whole huge pages; none past what a mapping can hold.
std::size_t whole_huge_pages(std::size_t bytes) noexcept {
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePage) return 0;
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void unmap(std::uintptr_t from, std::uintptr_t to) noexcept {
  if (to > from) ::munmap(reinterpret_cast<void*>(from), to - from);
}

}  // namespace

void* map_huge_pages(std::size_t bytes) noexcept {
  const std::size_t length = whole_huge_pages(bytes);
  if (length == 0) return nullptr;
  // A huge page of slack lets the block start on a boundary wherever the mapping lands; the slack
  // is unmapped at once, so the block is the whole mapping.
  const std::size_t mapped = length + kHugePage;
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t block = (start + kHugePage - 1) & ~(kHugePage - 1);
  unmap(start, block);
  unmap(block + length, start + mapped);
  (void)::madvise(reinterpret_cast<void*>(block), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(block);
}

void unmap_huge_pages(void* at, std::size_t bytes) noexcept {
  if (at != nullptr) ::munmap(at, whole_huge_pages(bytes));
}

void advise_huge_pages(void* at, std::size_t bytes) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (at != nullptr && last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void populate_pages(void* at, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
  constexpr int kPopulateWrite = 23;  // Linux 5.14, newer than some C libraries' headers
#endif
  (void)::madvise(at, bytes, kPopulateWrite);
}

}  // namespace ovix::platform
