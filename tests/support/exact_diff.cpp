/*
 * Acquires a diff of a test repository and picks hunk ids out of it by position, reporting
 * failures to the running test.
 */
#include "support/exact_diff.hpp"

#include <gtest/gtest.h>

#include "git/diff/acquire_exact_diff.hpp"

namespace ovix::test {

git::diff::ExactDiff acquire_diff(const GitRepo& repo, git::diff::DiffTarget target,
                                  std::vector<std::filesystem::path> paths, bool ignore_whitespace) {
  git::diff::DiffRequest request{std::move(paths), std::move(target), 3, ignore_whitespace};
  auto diff = git::diff::acquire_exact_diff(repo.path(), request, git::diff::diff_job_settings(), {});
  if (!diff) {
    ADD_FAILURE() << "acquisition failed: " << diff.error().display();
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty diff.
    return {};
  }
  return std::move(*diff);
}

// Ordinals start at 1 and run on across files: after a first file with two hunks, 3 is the second
// file's first.
std::vector<std::uint64_t> hunk_ids(const git::diff::ExactDiff& diff, std::initializer_list<std::size_t> ordinals) {
  std::vector<std::uint64_t> all;
  for (const auto& file : diff.files) {
    for (const auto& hunk : file.hunks) all.push_back(hunk.id);
  }
  std::vector<std::uint64_t> ids;
  for (auto ordinal : ordinals) {
    if (ordinal == 0 || ordinal > all.size()) {
      ADD_FAILURE() << "no hunk " << ordinal << " among " << all.size();
      continue;
    }
    ids.push_back(all[ordinal - 1]);
  }
  return ids;
}

}  // namespace ovix::test
