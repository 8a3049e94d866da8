#pragma once

#include <cstddef>

#include "support/git_repo.hpp"

namespace ovix::test {

// Appends `count` commits, each the parent of the next, to the branch main of `repo` in one
// git fast-import run (thousands per second). Commit i has the subject "commit <i>", counted from
// 1, and a commit time one second after the one before.
void make_linear_history(const GitRepo& repo, std::size_t count);

}  // namespace ovix::test
