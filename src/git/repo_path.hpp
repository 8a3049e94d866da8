#pragma once

// A repository-relative path held as its bytes, for the large ordered collections of paths (the
// status map, the folder map, tree rows). The bytes live in one immutable block shared by every
// copy: a path costs one pointer plus one small allocation however often it is copied, where a
// std::filesystem::path costs an allocation per component and per copy.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ovix::git {

class PathArena;

class RepoPath {
 public:
  RepoPath() noexcept = default;
  RepoPath(std::string_view bytes);
  // The same path, its block carved out of `arena` (see PathArena).
  RepoPath(std::string_view bytes, PathArena& arena);
  RepoPath(const char* bytes) : RepoPath(std::string_view(bytes)) {}
  RepoPath(const std::string& bytes) : RepoPath(std::string_view(bytes)) {}
  RepoPath(const std::filesystem::path& path) : RepoPath(std::string_view(path.native())) {}

  RepoPath(const RepoPath& other) noexcept;
  RepoPath(RepoPath&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  RepoPath& operator=(const RepoPath& other) noexcept;
  RepoPath& operator=(RepoPath&& other) noexcept;
  ~RepoPath();

  // The bytes, as Git printed them (named as std::filesystem::path names its own).
  std::string_view native() const noexcept {
    return block_ == nullptr ? std::string_view() : std::string_view(bytes_of(block_), block_->size & kSizeBits);
  }
  // The bytes followed by a NUL byte.
  const char* c_str() const noexcept { return block_ == nullptr ? "" : bytes_of(block_); }
  bool empty() const noexcept { return native().empty(); }
  std::string string() const { return std::string(native()); }
  std::filesystem::path path() const { return std::filesystem::path(string()); }

  // Equal in the path order (component-wise), as the containers keyed by paths compare.
  friend bool operator==(const RepoPath& a, const RepoPath& b);

 private:
  friend class PathArena;
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;  // the byte count, with kCarved set for a block of a PathArena
  };
  static constexpr std::uint32_t kCarved = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kSizeBits = kCarved - 1;
  static const char* bytes_of(const Block* block) noexcept { return reinterpret_cast<const char*>(block + 1); }
  void release() noexcept;

  Block* block_ = nullptr;  // null for the empty path
};

// Makes the blocks of many paths read at once (every path of a status output) out of 64 KiB
// chunks of the heap, each pre-faulted in one call, where blocks of their own would each come
// from the allocator and fault their pages in one at a time. A chunk is freed once the arena has
// moved past it and the last path in it is released, so a path kept long after its load keeps its
// chunk alive, 64 KiB, and no more. One thread uses an arena at a time; its paths may be copied
// and released on any thread.
class PathArena {
 public:
  PathArena() = default;
  PathArena(const PathArena&) = delete;
  PathArena& operator=(const PathArena&) = delete;
  ~PathArena();

  static constexpr std::size_t kChunkBytes = 64 * 1024;

 private:
  friend class RepoPath;
  struct Chunk {
    std::atomic<std::uint32_t> held;  // blocks not yet released, plus one while the arena carves from it
  };
  static constexpr std::size_t kFirstBlock = 16;  // the chunk's own header comes first
  static_assert(sizeof(Chunk) <= kFirstBlock);

  // Room for `bytes` (a multiple of 8); null when a block that large is not carved.
  void* carve(std::size_t bytes);
  // Drops one hold on the chunk holding `at`, freeing it with the last.
  static void release(const void* at) noexcept;

  Chunk* chunk_ = nullptr;
  std::size_t used_ = 0;
};

// Prints the bytes (for test failure messages).
std::ostream& operator<<(std::ostream& out, const RepoPath& path);

}  // namespace ovix::git
