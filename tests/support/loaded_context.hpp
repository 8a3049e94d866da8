#pragma once

// Repository contexts loaded from real repositories, as the discovery job would hand them over.

#include <filesystem>
#include <memory>

#include "model/repository_context.hpp"
#include "support/git_repo.hpp"

namespace ovix::test {

// The Ready context of the repository at `path`; a test failure and null when it is not one.
std::shared_ptr<const model::RepositoryContext> load_ready_context(const std::filesystem::path& path);

// Leaves `repo` on main in the middle of a merge whose file `file` conflicts on both sides.
void start_conflicting_merge(const GitRepo& repo);

}  // namespace ovix::test
