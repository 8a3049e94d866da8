#include "git/identity/worktree_read.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "git/diff/sip_hash.hpp"
#include "git/identity/relative_path.hpp"
#include "platform/fd.hpp"

namespace ovix::git::identity {
namespace {

using platform::Fd;

constexpr std::size_t kReadChunk = 16384;

std::unexpected<WorktreePathError> inspect_error(const std::filesystem::path& path, int code) {
  return std::unexpected(WorktreePathError{WorktreePathError::Inspect{path, platform::IoError::from_errno(code)}});
}

std::unexpected<WorktreePathError> unsafe_path(const std::filesystem::path& path) {
  return std::unexpected(WorktreePathError{WorktreePathError::UnsafePath{path}});
}

// The folder that holds the entry, reached from the root through folders that were each opened
// without following a link and checked to be folders. A closed descriptor means a folder on the
// way (or the root itself) does not exist.
std::expected<Fd, WorktreePathError> open_parent(const std::filesystem::path& root, const std::filesystem::path& path,
                                                 std::span<const PathComponent> ancestors) {
  // O_PATH opens nothing for reading: no permission is needed beyond search, and a FIFO or
  // device on the way is never opened.
  Fd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir) {
    int code = errno;
    if (code == ENOENT) return Fd{};
    return inspect_error(path, code);
  }
  for (const PathComponent& component : ancestors) {
    std::string name(component.name);
    Fd next(::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      int code = errno;
      if (code == ENOENT) return Fd{};
      return inspect_error(path, code);
    }
    struct stat info {};
    if (::fstat(next.get(), &info) != 0) return inspect_error(path, errno);
    if (!S_ISDIR(info.st_mode)) {
      return std::unexpected(WorktreePathError{WorktreePathError::CrossesSymlink{path}});
    }
    dir = std::move(next);
  }
  return dir;
}

std::expected<std::string, WorktreePathError> read_link(int fd, const std::filesystem::path& path) {
  std::string target(256, '\0');
  while (true) {
    // An empty name reads the link the O_PATH descriptor itself refers to.
    ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
    if (n < 0) return inspect_error(path, errno);
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::expected<std::string, WorktreePathError> read_capped(int fd, const std::filesystem::path& path, std::size_t cap) {
  std::string content;
  content.reserve(std::min(cap, kReadChunk));
  while (true) {
    std::size_t kept = content.size();
    std::size_t room = cap - kept;
    // Once the cap is reached, one more byte tells a file of exactly `cap` bytes from a longer one.
    std::size_t want = room >= kReadChunk ? kReadChunk : room + 1;
    content.resize(kept + want);
    ssize_t n = ::read(fd, content.data() + kept, want);
    if (n < 0) {
      int code = errno;
      content.resize(kept);
      if (code == EINTR) continue;
      return inspect_error(path, code);
    }
    content.resize(kept + static_cast<std::size_t>(n));
    if (n == 0) {
      // A folder's identity keeps one of these per file: a small file must not keep a whole chunk.
      content.shrink_to_fit();
      return content;
    }
    if (static_cast<std::size_t>(n) > room) {
      return std::unexpected(WorktreePathError{WorktreePathError::TooLarge{path, cap}});
    }
  }
}

void append_u64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The OverLimit content of the open regular file: read again from its start to its end.
std::expected<std::string, WorktreePathError> digest_file(int fd, const std::filesystem::path& path) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return inspect_error(path, errno);
  diff::SipHasher hasher(0, 0, 1, 3);
  std::uint64_t length = 0;
  std::vector<char> buffer(4 * kReadChunk);
  while (true) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return inspect_error(path, errno);
    }
    if (n == 0) break;
    hasher.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    length += static_cast<std::uint64_t>(n);
  }
  std::string digest;
  append_u64(digest, length);
  append_u64(digest, hasher.finish());
  return digest;
}

// The status record of a Metadata entry: fixed-width fields, so two records are equal exactly
// when every field is. The change time moves on every write, also one that keeps size and
// modification time.
std::string metadata_record(const struct stat& info) {
  std::string record;
  append_u64(record, info.st_dev);
  append_u64(record, info.st_ino);
  append_u64(record, info.st_mode);
  append_u64(record, static_cast<std::uint64_t>(info.st_size));
  append_u64(record, static_cast<std::uint64_t>(info.st_mtim.tv_sec));
  append_u64(record, static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
  append_u64(record, static_cast<std::uint64_t>(info.st_ctim.tv_sec));
  append_u64(record, static_cast<std::uint64_t>(info.st_ctim.tv_nsec));
  return record;
}

WorktreeFile metadata(const struct stat& info) { return {WorktreeEntryKind::Metadata, metadata_record(info)}; }

// What the guarded walk found: an entry complete without reading (nothing there, a link, a
// folder, a status record), or a regular file open for reading.
struct OpenedEntry {
  std::optional<WorktreeFile> done;
  Fd file;
};

// With `metadata_cap`, a FIFO, device or socket and a file longer than the cap give their status
// record instead of a refusal; such an entry is never read.
std::expected<OpenedEntry, WorktreePathError> open_entry(const std::filesystem::path& root,
                                                         const std::filesystem::path& path,
                                                         std::optional<std::size_t> metadata_cap = std::nullopt) {
  if (!is_safe_relative_path(path.native())) return unsafe_path(path);
  std::vector<PathComponent> components = path_components(path.native());
  auto parent = open_parent(root, path, std::span(components).first(components.size() - 1));
  if (!parent) return std::unexpected(std::move(parent.error()));
  const auto done = [](WorktreeEntryKind kind, std::string content = {}) {
    return OpenedEntry{WorktreeFile{kind, std::move(content)}, Fd{}};
  };
  if (!*parent) return done(WorktreeEntryKind::Missing);

  std::string name(components.back().name);
  Fd entry(::openat(parent->get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry) {
    int code = errno;
    if (code == ENOENT) return done(WorktreeEntryKind::Missing);
    return inspect_error(path, code);
  }
  struct stat info {};
  if (::fstat(entry.get(), &info) != 0) return inspect_error(path, errno);
  if (S_ISLNK(info.st_mode)) {
    auto target = read_link(entry.get(), path);
    if (!target) return std::unexpected(std::move(target.error()));
    return done(WorktreeEntryKind::Symlink, std::move(*target));
  }
  if (S_ISDIR(info.st_mode)) return done(WorktreeEntryKind::Directory);
  if (!S_ISREG(info.st_mode)) {
    if (metadata_cap) return OpenedEntry{metadata(info), Fd{}};
    return std::unexpected(WorktreePathError{WorktreePathError::NotRegularFile{path}});
  }
  if (metadata_cap && static_cast<std::uint64_t>(info.st_size) > *metadata_cap) return OpenedEntry{metadata(info), Fd{}};

  // An O_PATH descriptor cannot be read, so the name is opened again in the same checked folder,
  // still without following a link, and taken only if it is (still) a regular file. Non-blocking:
  // should a FIFO have been put there meanwhile, the open returns at once and is refused below.
  Fd file(::openat(parent->get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    int code = errno;
    if (code == ENOENT) return done(WorktreeEntryKind::Missing);
    return inspect_error(path, code);
  }
  if (::fstat(file.get(), &info) != 0) return inspect_error(path, errno);
  if (!S_ISREG(info.st_mode)) {
    if (metadata_cap) return OpenedEntry{metadata(info), Fd{}};
    return std::unexpected(WorktreePathError{WorktreePathError::NotRegularFile{path}});
  }
  return OpenedEntry{std::nullopt, std::move(file)};
}

}  // namespace

std::expected<WorktreeFile, WorktreePathError> read_worktree_file(const std::filesystem::path& root,
                                                                  const std::filesystem::path& path, std::size_t cap) {
  auto opened = open_entry(root, path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  if (opened->done) return std::move(*opened->done);
  auto content = read_capped(opened->file.get(), path, cap);
  if (!content) return std::unexpected(std::move(content.error()));
  return WorktreeFile{WorktreeEntryKind::File, std::move(*content)};
}

std::expected<WorktreeFile, WorktreePathError> read_worktree_file_or_metadata(const std::filesystem::path& root,
                                                                              const std::filesystem::path& path,
                                                                              std::size_t cap) {
  auto opened = open_entry(root, path, cap);
  if (!opened) return std::unexpected(std::move(opened.error()));
  if (opened->done) return std::move(*opened->done);
  auto content = read_capped(opened->file.get(), path, cap);
  if (!content) {
    // A file that grew past the cap while it was read.
    struct stat info {};
    const bool too_large = content.error().kind() == WorktreePathError::Kind::TooLarge;
    if (too_large && ::fstat(opened->file.get(), &info) == 0) return metadata(info);
    return std::unexpected(std::move(content.error()));
  }
  return WorktreeFile{WorktreeEntryKind::File, std::move(*content)};
}

std::expected<WorktreeEntry, WorktreePathError> read_hunk_identity_file(const std::filesystem::path& root,
                                                                        const std::filesystem::path& path) {
  auto opened = open_entry(root, path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  if (opened->done) return WorktreeEntry{path, opened->done->kind, std::move(opened->done->content)};
  const int fd = opened->file.get();
  auto content = read_capped(fd, path, kHunkIdentityLimit);
  if (content) return WorktreeEntry{path, WorktreeEntryKind::File, std::move(*content)};
  if (content.error().kind() != WorktreePathError::Kind::TooLarge) return std::unexpected(std::move(content.error()));
  auto digest = digest_file(fd, path);
  if (!digest) return std::unexpected(std::move(digest.error()));
  return WorktreeEntry{path, WorktreeEntryKind::OverLimit, std::move(*digest)};
}

std::expected<std::optional<std::uint64_t>, WorktreePathError> worktree_file_size(const std::filesystem::path& root,
                                                                                  const std::filesystem::path& path) {
  if (!is_safe_relative_path(path.native())) return unsafe_path(path);
  std::vector<PathComponent> components = path_components(path.native());
  auto parent = open_parent(root, path, std::span(components).first(components.size() - 1));
  if (!parent) return std::unexpected(std::move(parent.error()));
  if (!*parent) return std::nullopt;
  const std::string name(components.back().name);
  struct stat info {};
  if (::fstatat(parent->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    const int code = errno;
    if (code == ENOENT) return std::nullopt;
    return inspect_error(path, code);
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::expected<void, WorktreePathError> check_ancestors(const std::filesystem::path& root,
                                                       const std::filesystem::path& path) {
  if (!is_safe_relative_path(path.native())) return unsafe_path(path);
  std::vector<PathComponent> components = path_components(path.native());
  auto parent = open_parent(root, path, std::span(components).first(components.size() - 1));
  if (!parent) return std::unexpected(std::move(parent.error()));
  return {};
}

}  // namespace ovix::git::identity
