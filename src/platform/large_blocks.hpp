#pragma once

// Large blocks mapped on their own, in whole huge pages.
//
// A block of many megabytes (the status map's array, a long Git output, the rows of a large
// tree) is filled right after it is made. Filled 4 KiB at a time, each page is a fault of its
// own, and on a virtual machine a fault costs tens of microseconds: the status array of 100,000
// entries alone is some 1,800 of them. Mapped at a 2 MiB boundary, in whole 2 MiB pages the
// kernel is asked to back with huge pages, the same block takes a few faults. The program's
// operator new hands every request of at least kLargeBlock bytes here (see large_blocks.cpp).

#include <cstddef>
#include <stop_token>

namespace ovix::platform {

// The size of a huge page on x86-64 and the smallest request served here.
inline constexpr std::size_t kLargeBlock = std::size_t{2} * 1024 * 1024;

// A block of at least `bytes` bytes, zero-filled, at a kLargeBlock boundary, its length rounded
// up to whole kLargeBlock pages; null when the mapping fails or too many blocks are held.
void* allocate_large_block(std::size_t bytes) noexcept;

// Unmaps `block` and returns true when it came from allocate_large_block and is still held;
// returns false (and does nothing) for any other pointer.
bool release_large_block(void* block) noexcept;

// How many elements of `element_bytes` bytes to reserve for `count` of them: an array of at least
// half a large block is made a large block, so that it is filled in huge pages too.
constexpr std::size_t large_block_reservation(std::size_t count, std::size_t element_bytes) {
  // Elements of no size, or more than one large block holds: as asked.
  if (element_bytes == 0 || count > kLargeBlock / element_bytes) return count;
  const std::size_t bytes = count * element_bytes;
  if (bytes < kLargeBlock / 2 || bytes >= kLargeBlock) return count;
  return (kLargeBlock + element_bytes - 1) / element_bytes;
}

// Makes the pages of [at, at + bytes) in one call, as writing to each would, without writing;
// where the kernel cannot (before Linux 5.14), they fault in as written.
void make_pages(void* at, std::size_t bytes) noexcept;

// Makes `bytes` (in whole large blocks) ready for the large blocks asked for next, while the
// caller has time to spare (waiting on Git, say): on a virtual machine whose host takes back the
// memory a guest frees, the first touch of each page costs a fault of the host's as well, some
// 3 ms per large block, so filling the status array of 100,000 entries took 12 ms. The range is
// mapped at once and handed out block by block from its start (see allocate_large_block); its
// pages are made one large block at a time, from the start, until `stop` is requested. Nothing is
// done while an earlier range still has blocks left.
void warm_large_blocks(std::size_t bytes, std::stop_token stop) noexcept;

// Unmaps what is left of the range warm_large_blocks made, once the work it was made for is done.
void cool_large_blocks() noexcept;

// The bytes of that range not handed out yet (for tests).
std::size_t warm_bytes_left() noexcept;

// The number of blocks held now (for tests).
std::size_t large_blocks_held() noexcept;

}  // namespace ovix::platform
