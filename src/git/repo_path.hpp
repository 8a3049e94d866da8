#pragma once

// A repository-relative path held as its bytes, for the large ordered collections of paths (the
// status map, the folder map, tree rows). The bytes live in one immutable block shared by every
// copy: a path costs one pointer plus one small allocation however often it is copied, where a
// std::filesystem::path costs an allocation per component and per copy.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ovix::git {

class RepoPath {
 public:
  RepoPath() noexcept = default;
  RepoPath(std::string_view bytes);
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
    return block_ == nullptr ? std::string_view() : std::string_view(bytes_of(block_), block_->size);
  }
  // The bytes followed by a NUL byte.
  const char* c_str() const noexcept { return block_ == nullptr ? "" : bytes_of(block_); }
  bool empty() const noexcept { return native().empty(); }
  std::string string() const { return std::string(native()); }
  std::filesystem::path path() const { return std::filesystem::path(string()); }

  // Equal in the path order (component-wise), as the containers keyed by paths compare.
  friend bool operator==(const RepoPath& a, const RepoPath& b);

 private:
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
  };
  static const char* bytes_of(const Block* block) noexcept { return reinterpret_cast<const char*>(block + 1); }
  void release() noexcept;

  Block* block_ = nullptr;  // null for the empty path
};

// Prints the bytes (for test failure messages).
std::ostream& operator<<(std::ostream& out, const RepoPath& path);

}  // namespace ovix::git
