#pragma once

// Huge pages for the few large arrays that are filled right after they are made (the status
// map's entries, the rows of a large tree) and for a long Git output.
//
// Filled 4 KiB at a time, each page of such an array is a page fault of its own; in 2 MiB huge
// pages the same array takes a few. The arrays ask for them by name, through HugePageAllocator;
// everything else uses the ordinary heap.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace ovix::platform {

// The size of a huge page on x86-64.
inline constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

// A zero-filled mapping of its own of `bytes` rounded up to whole huge pages, starting on a
// huge-page boundary and advised for huge pages; null when it cannot be made.
void* map_huge_pages(std::size_t bytes) noexcept;

// Unmaps what map_huge_pages(bytes) returned, given the same `bytes`.
void unmap_huge_pages(void* at, std::size_t bytes) noexcept;

// Advises the kernel to back the whole huge pages inside [at, at + bytes), a block of the heap
// about to be filled, with huge pages when they are first written. Only advice: where huge pages
// are off, the block fills 4 KiB at a time.
void advise_huge_pages(void* at, std::size_t bytes) noexcept;

// Pre-faults the pages of [at, at + bytes) for writing in one call, instead of a fault at the
// first write of each; where the kernel cannot (before Linux 5.14), they fault in as written.
void populate_pages(void* at, std::size_t bytes) noexcept;

// The allocator of a large array: one of half a huge page or more is a mapping of its own
// (map_huge_pages), rounded up to whole huge pages; a smaller one comes from the ordinary heap.
// The element count it is given back tells which.
template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() noexcept = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (!mapped(count)) return std::allocator<T>().allocate(count);
    if (count > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>())) {
      throw std::bad_array_new_length();
    }
    void* at = map_huge_pages(count * sizeof(T));
    if (at == nullptr) throw std::bad_alloc();
    return static_cast<T*>(at);
  }

  void deallocate(T* at, std::size_t count) noexcept {
    if (mapped(count)) {
      unmap_huge_pages(at, count * sizeof(T));
    } else {
      std::allocator<T>().deallocate(at, count);
    }
  }

  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) noexcept { return true; }

 private:
  static constexpr bool mapped(std::size_t count) noexcept {
    return count >= (kHugePage / 2 + sizeof(T) - 1) / sizeof(T);
  }
};

template <typename T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace ovix::platform
