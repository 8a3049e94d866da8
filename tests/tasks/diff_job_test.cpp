// The diff preparation job and its slot over a real repository: cancellation points, a broken
// cache lock, and one answer per started job with the parked request started by `finish`.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "git/diff/acquire_exact_diff.hpp"
#include "support/git_repo.hpp"
#include "support/loaded_context.hpp"
#include "tasks/diff_job.hpp"

namespace ovix::tasks {
namespace {

class DiffJob : public ::testing::Test {
 protected:
  DiffJob() {
    repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
    repo.commit_file("b.txt", "b\n", "b");
    repo.sh("printf 'one\\n2\\nthree\\n' > a.txt && printf 'c\\n' > b.txt");
  }

  app::Effect::PrepareDiff effect(const std::string& path, std::uint64_t id) const {
    app::PreviewRequest preview{repo.path(), {{path}, {git::diff::DiffTarget::Worktree{}}, 3, false},
                                model::DiscoveryGeneration(1), config::PreviewLayout::Unified,
                                config::PreviewScope::Patch};
    return {"/the/worktree", preview, id};
  }

  static std::optional<app::Action::DiffPrepared> wait(DiffWorker& worker) {
    for (int i = 0; i < 3000; ++i) {
      if (auto answer = worker.receiver().try_recv()) return answer;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  test::GitRepo repo;
};

TEST_F(DiffJob, RaisedFlagAfterAcquisitionFailsButKeepsTheDiffCached) {
  auto caches = make_diff_caches();
  const DiffJobRequest request = diff_job_request(effect("a.txt", 1));
  platform::CancelToken cancel;
  cancel.cancel();
  // Cached first, so the raised flag is first seen at the cancellation point after acquisition.
  ASSERT_TRUE(prepare_diff(request, platform::CancelToken(), *caches).has_value());
  DiffJobReport report;
  const auto outcome = prepare_diff(request, cancel, *caches, git::diff::diff_job_settings(), &report);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "syntax preparation was cancelled");
  EXPECT_EQ(outcome.error().kind.kind(), git::GitFailureKind::Kind::Cancelled);
  EXPECT_EQ((*caches->lock())->diffs.size(), 1u);

  // With the flag raised before acquisition, the acquisition fails and nothing is cached.
  auto fresh = make_diff_caches();
  EXPECT_FALSE(prepare_diff(request, cancel, *fresh).has_value());
  EXPECT_EQ((*fresh->lock())->diffs.size(), 0u);
}

// A folder row's entries travel unlisted to the job, which never lists them: Git is given the
// folder, and the diff is the one of the entries it shows a file for (an untracked entry is
// none), cached under the folder, so the cache holds no listing of the folder's entries; the
// file rows of the same paths are another request.
TEST_F(DiffJob, AFoldersEntriesAreLookedUpNotListed) {
  repo.sh(
      "mkdir d && printf 'x\\n' > d/x && printf 'y\\n' > d/y && git add d && git commit -qm d && "
      "printf 'x2\\n' >> d/x && printf 'y2\\n' >> d/y && printf 'u\\n' > d/u");
  const auto context = test::load_ready_context(repo.path());
  ASSERT_NE(context, nullptr);
  const auto first = context->status_map.lower_bound(git::RepoPath("d"));
  app::Effect::PrepareDiff folder = effect("unused", 1);
  folder.request.request.paths.clear();
  folder.covered = app::PreviewPlan::Covered{context, first, 3, "d"};

  auto caches = make_diff_caches();
  const auto outcome = prepare_diff(diff_job_request(folder), platform::CancelToken(), *caches);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  const auto& diff = outcome->diff->diff;
  const std::vector<std::filesystem::path> shown{"d/x", "d/y"};
  EXPECT_EQ(diff.request.paths, shown);
  ASSERT_EQ(diff.files.size(), 2u);
  EXPECT_EQ(diff.files[0].new_path, std::filesystem::path("d/x"));
  EXPECT_EQ(diff.files[1].new_path, std::filesystem::path("d/y"));
  {
    auto held = caches->lock();
    ASSERT_TRUE(held.has_value());
    const auto keys = (*held)->diffs.order();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].request.paths, std::vector<std::filesystem::path>{"d/"});
  }

  DiffJobReport report;
  const auto again =
      prepare_diff(diff_job_request(folder), platform::CancelToken(), *caches, git::diff::diff_job_settings(), &report);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(report.diff_cache_hit);
  EXPECT_EQ(again->diff, outcome->diff);

  app::Effect::PrepareDiff paths = folder;
  paths.covered.reset();
  paths.request.request.paths = shown;
  const auto listed =
      prepare_diff(diff_job_request(paths), platform::CancelToken(), *caches, git::diff::diff_job_settings(), &report);
  ASSERT_TRUE(listed.has_value());
  EXPECT_FALSE(report.diff_cache_hit);
  EXPECT_EQ(listed->diff->diff.files, diff.files);
}

TEST_F(DiffJob, ABrokenCacheLockFailsEveryLaterJob) {
  auto caches = make_diff_caches();
  const DiffJobRequest request = diff_job_request(effect("a.txt", 1));
  EXPECT_THROW(prepare_diff(request, platform::CancelToken(), *caches, git::diff::diff_job_settings(), nullptr,
                            [] { throw std::runtime_error("inside"); }),
               std::runtime_error);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto outcome = prepare_diff(request, platform::CancelToken(), *caches);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message, "diff cache is unavailable: poisoned lock: another task failed inside");
    EXPECT_EQ(outcome.error().kind.kind(), git::GitFailureKind::Kind::StaleRequest);
  }
}

TEST_F(DiffJob, SlotParksTheNewestRequestUntilTheAnswerIsDrained) {
  DiffWorker worker;
  ASSERT_TRUE(worker.submit(effect("a.txt", 1)).has_value());
  ASSERT_TRUE(worker.submit(effect("b.txt", 2)).has_value());  // raises job 1's flag, parks
  ASSERT_TRUE(worker.submit(effect("a.txt", 3)).has_value());  // replaces the parked request
  auto first = wait(worker);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->request_id, 1u);
  EXPECT_EQ(first->worktree, "/the/worktree");
  EXPECT_FALSE(worker.receiver().try_recv().has_value());  // nothing else started meanwhile
  ASSERT_TRUE(worker.finish(first->request_id).has_value());
  auto second = wait(worker);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->request_id, 3u);
  ASSERT_TRUE(second->outcome.has_value()) << second->outcome.error().message;
  EXPECT_EQ(second->outcome->diff->diff.files.at(0).new_path, std::filesystem::path("a.txt"));
  ASSERT_TRUE(worker.finish(3).has_value());
  EXPECT_FALSE(worker.slot().running());

  // CancelDiff with nothing running changes nothing.
  worker.cancel();
  EXPECT_FALSE(worker.slot().running());
  EXPECT_FALSE(worker.slot().parked().has_value());
}

}  // namespace
}  // namespace ovix::tasks
