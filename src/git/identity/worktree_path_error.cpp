/*
 * Turns each kind of worktree path error into the text the user reads. display() visits the stored
 * variant with Display, which has one overload for each alternative, so a new alternative without
 * a text here does not compile.
 */
#include "git/identity/worktree_path_error.hpp"

#include <fmt/format.h>

#include "platform/utf8.hpp"

namespace ovix::git::identity {
namespace {

// A file name on disk need not be valid UTF-8. The raw native bytes are converted before they go
// into a message, so such a name still gives printable text.
std::string shown(const std::filesystem::path& path) { return platform::lossy_utf8(path.native()); }

struct Display {
  std::string operator()(const WorktreePathError::Git& e) const { return e.error.display(); }
  std::string operator()(const WorktreePathError::UnsafePath& e) const {
    return fmt::format("mutation path is not a safe repository-relative path: '{}'", shown(e.path));
  }
  std::string operator()(const WorktreePathError::Inspect& e) const {
    return fmt::format("could not inspect worktree path '{}': {}", shown(e.path), e.error.display());
  }
  std::string operator()(const WorktreePathError::NotRegularFile& e) const {
    return fmt::format("worktree path '{}' is not a regular file or symlink", shown(e.path));
  }
  std::string operator()(const WorktreePathError::CrossesSymlink& e) const {
    return fmt::format("worktree path '{}' crosses a symlink or non-directory ancestor", shown(e.path));
  }
  std::string operator()(const WorktreePathError::TooLarge& e) const {
    return fmt::format("worktree path '{}' exceeds the {} byte hunk identity limit", shown(e.path), e.limit);
  }
};

}  // namespace

std::string WorktreePathError::display() const { return std::visit(Display{}, value); }

}  // namespace ovix::git::identity
