/*
 * Stores path bytes behind a small reference-counted header, in a block from the heap or one
 * carved from an arena's chunk. Counting happens on two levels: copies of a path share its block,
 * and blocks not yet released hold their chunk. When the last copy goes, the top bit of the
 * block's size tells which way to give the memory back.
 */
#include "git/repo_path.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

#include "git/path_order.hpp"
#include "platform/large_blocks.hpp"

namespace ovix::git {

namespace {

std::uint32_t checked_size(std::string_view bytes) {
  // The top bit of a block's size marks a carved block.
  if (bytes.size() >= (std::uint32_t{1} << 31)) throw std::length_error("path too long");
  return static_cast<std::uint32_t>(bytes.size());
}

}  // namespace

RepoPath::RepoPath(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::uint32_t size = checked_size(bytes);
  void* memory = ::operator new(sizeof(Block) + bytes.size() + 1);
  block_ = new (memory) Block{{1}, size};
  char* data = reinterpret_cast<char*>(block_ + 1);
  std::memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
}

RepoPath::RepoPath(std::string_view bytes, PathArena& arena) {
  if (bytes.empty()) return;
  const std::uint32_t size = checked_size(bytes);
  // Header, bytes and NUL rounded up to a multiple of 8, which keeps the next block aligned: with
  // an 8-byte header, 5 bytes need 14 and take 16.
  const std::size_t needed = (sizeof(Block) + bytes.size() + 1 + 7) / 8 * 8;
  void* memory = arena.carve(needed);
  // Too large to carve, so the path gets a block of its own without the kCarved bit.
  if (memory == nullptr) {
    *this = RepoPath(bytes);
    return;
  }
  block_ = new (memory) Block{{1}, size | kCarved};
  char* data = reinterpret_cast<char*>(block_ + 1);
  std::memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
}

RepoPath::RepoPath(const RepoPath& other) noexcept : block_(other.block_) {
  if (block_ != nullptr) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

RepoPath& RepoPath::operator=(const RepoPath& other) noexcept {
  // Taken before releasing: `other` may be this very path.
  Block* block = other.block_;
  if (block != nullptr) block->refs.fetch_add(1, std::memory_order_relaxed);
  release();
  block_ = block;
  return *this;
}

RepoPath& RepoPath::operator=(RepoPath&& other) noexcept {
  // Without this check a self-move would release the block and leave the path empty.
  if (this != &other) {
    release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

RepoPath::~RepoPath() { release(); }

void RepoPath::release() noexcept {
  if (block_ != nullptr && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Read before the block is destroyed, since the flag lives inside it.
    const bool carved = (block_->size & kCarved) != 0;
    block_->~Block();
    if (carved) {
      PathArena::release(block_);
    } else {
      ::operator delete(block_);
    }
  }
  block_ = nullptr;
}

PathArena::~PathArena() {
  if (chunk_ != nullptr) release(chunk_);
}

void* PathArena::carve(std::size_t bytes) {
  if (bytes > kChunkBytes - kFirstBlock) return nullptr;
  if (chunk_ == nullptr || used_ + bytes > kChunkBytes) {
    // Aligned to its size, so that a block finds its chunk from its own address.
    void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (memory == nullptr) throw std::bad_alloc();
    // Pre-faulted in one call instead of a fault at the first write of each page.
    platform::populate_pages(memory, kChunkBytes);
    // Drops just the arena's own hold; paths still in the old chunk keep it alive.
    if (chunk_ != nullptr) release(chunk_);
    chunk_ = new (memory) Chunk{{1}};
    used_ = kFirstBlock;
  }
  chunk_->held.fetch_add(1, std::memory_order_relaxed);
  void* at = reinterpret_cast<char*>(chunk_) + used_;
  used_ += bytes;
  return at;
}

void PathArena::release(const void* at) noexcept {
  // Clearing the low 16 bits gives the chunk's start: 0x52340 becomes 0x50000.
  auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{kChunkBytes - 1});
  if (chunk->held.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    chunk->~Chunk();
    std::free(chunk);
  }
}

bool operator==(const RepoPath& a, const RepoPath& b) {
  // The pointer test spares copies of one path, and two empty paths, the comparison of bytes.
  return a.block_ == b.block_ || paths_equal(a.native(), b.native());
}

std::ostream& operator<<(std::ostream& out, const RepoPath& path) { return out << path.native(); }

}  // namespace ovix::git
