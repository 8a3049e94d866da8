#pragma once

// Diffs of throw-away repositories taken through every stage before the rows: acquisition,
// syntax preparation and the intra-line pass, as the Preview's diff job runs them.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "diff/prepared_diff.hpp"
#include "git/diff/diff_request.hpp"
#include "support/git_repo.hpp"

namespace ovix::test {

// Fails the test (and returns an empty diff) when a stage fails.
diff::PreparedDiff prepare_repo_diff(const GitRepo& repo, git::diff::DiffTarget target,
                                     std::vector<std::filesystem::path> paths = {},
                                     std::uint16_t context_lines = 3);

}  // namespace ovix::test
