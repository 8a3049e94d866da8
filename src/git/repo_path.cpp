#include "git/repo_path.hpp"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

#include "git/path_order.hpp"

namespace ovix::git {

RepoPath::RepoPath(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("path too long");
  void* memory = ::operator new(sizeof(Block) + bytes.size() + 1);
  block_ = new (memory) Block{{1}, static_cast<std::uint32_t>(bytes.size())};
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
    block_->~Block();
    ::operator delete(block_);
  }
  block_ = nullptr;
}

bool operator==(const RepoPath& a, const RepoPath& b) {
  return a.block_ == b.block_ || paths_equal(a.native(), b.native());
}

std::ostream& operator<<(std::ostream& out, const RepoPath& path) { return out << path.native(); }

}  // namespace ovix::git
