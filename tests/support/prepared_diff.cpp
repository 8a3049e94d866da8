/*
 * Takes a repository diff through acquisition, syntax preparation and the intra-line pass in that
 * order, each stage working on the result of the one before. A failure in either of the first two
 * is reported to the test and ends the run with an empty diff.
 */
#include "support/prepared_diff.hpp"

#include <gtest/gtest.h>

#include "diff/intraline/compute_intraline.hpp"
#include "diff/syntax/prepare_diff_syntax.hpp"
#include "git/diff/acquire_exact_diff.hpp"

namespace ovix::test {

diff::PreparedDiff prepare_repo_diff(const GitRepo& repo, git::diff::DiffTarget target,
                                     std::vector<std::filesystem::path> paths, std::uint16_t context_lines) {
  const git::diff::DiffRequest request{std::move(paths), std::move(target), context_lines, false};
  auto acquired = git::diff::acquire_exact_diff(repo.path(), request, git::diff::diff_job_settings(), {});
  if (!acquired) {
    ADD_FAILURE() << "acquisition failed: " << acquired.error().display();
    return {};
  }
  git::diff::ExactDiff exact = std::move(*acquired);
  // The contents are copied, and the key below is built, before `exact` is moved into the syntax
  // stage; afterwards its fields can no longer be relied on.
  const std::vector<git::diff::FileContents> contents = exact.contents;
  const diff::DiffCacheKey key{repo.path(), exact.request, 0};
  auto prepared = diff::syntax::prepare_diff_syntax(std::move(exact), contents, key, {});
  if (!prepared) {
    ADD_FAILURE() << "syntax preparation failed: " << prepared.error().display();
    return {};
  }
  // The last stage works in place on the prepared diff, so it must run before the move out.
  diff::intraline::compute_intraline(prepared->diff);
  return std::move(*prepared);
}

}  // namespace ovix::test
