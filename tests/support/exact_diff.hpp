#pragma once

// Exact diffs of throw-away repositories as the Preview acquires them (three lines of context),
// and the ids of their hunks by position, for tests that pick hunks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "git/diff/exact_diff.hpp"
#include "support/git_repo.hpp"

namespace ovix::test {

// Fails the test (and returns an empty diff) when the acquisition fails.
git::diff::ExactDiff acquire_diff(const GitRepo& repo, git::diff::DiffTarget target,
                                  std::vector<std::filesystem::path> paths, bool ignore_whitespace = false);

// The ids of the hunks at these ordinals (from 1, counted over every file in diff order).
std::vector<std::uint64_t> hunk_ids(const git::diff::ExactDiff& diff, std::initializer_list<std::size_t> ordinals);

}  // namespace ovix::test
