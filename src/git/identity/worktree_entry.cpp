/*
 * Entry equality whose path test accepts different spellings, so "a//b" and "a/b" match.
 */
#include "git/identity/worktree_entry.hpp"

#include "git/identity/relative_path.hpp"

namespace ovix::git::identity {

bool operator==(const WorktreeEntry& a, const WorktreeEntry& b) {
  return a.kind == b.kind && a.content == b.content && compare_paths(a.path, b.path) == 0;
}

}  // namespace ovix::git::identity
