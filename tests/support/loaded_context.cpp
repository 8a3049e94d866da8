/*
 * Loads a repository's context directly, without a running program, and sets up a merge conflict
 * for tests to load. Both a failed load and a load in another state are reported as test failures
 * with a null result, so callers must check the pointer before using it.
 */
#include "support/loaded_context.hpp"

#include <gtest/gtest.h>

#include "platform/cancel_token.hpp"
#include "model/repository_load.hpp"

namespace ovix::test {

std::shared_ptr<const model::RepositoryContext> load_ready_context(const std::filesystem::path& path) {
  auto result = model::load_context(path, model::DiscoveryGeneration{1}, model::discovery_settings(), platform::CancelToken{});
  if (!result) {
    ADD_FAILURE() << result.error().display();
    return nullptr;
  }
  const auto* ready = std::get_if<model::RepositoryLoad::Ready>(&result->value);
  if (ready == nullptr) {
    ADD_FAILURE() << "the repository did not load as Ready";
    return nullptr;
  }
  return ready->context;
}

void start_conflicting_merge(const GitRepo& repo) {
  // The two branches change the same line of `file` after a common base, so the merge exits
  // non-zero. The `|| true` covers the merge alone; a failure in an earlier step still fails the
  // test.
  repo.sh(
      "printf 'base\\n' > file && git add file && git commit -qm base && "
      "git checkout -qb other && printf 'theirs\\n' > file && git commit -qam theirs && "
      "git checkout -q main && printf 'ours\\n' > file && git commit -qam ours && "
      "(git merge -q other >/dev/null 2>&1 || true)");
}

}  // namespace ovix::test
