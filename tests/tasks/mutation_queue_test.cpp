#include "tasks/mutation_queue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gate.hpp"
#include "git/command/runner.hpp"
#include "receive.hpp"
#include "support/git_repo.hpp"

namespace ovix::tasks {
namespace {

using git::mutation::MutationOutcome;
using git::mutation::MutationProgress;
using git::mutation::MutationRequest;
using git::mutation::MutationResult;
using git::mutation::MutationStage;
using git::mutation::MutationSuccess;
using git::mutation::MutationTaskEvent;

MutationRequest request(const std::filesystem::path& repository, std::uint64_t id, std::string label = "change") {
  MutationRequest r;
  r.worktree_path = repository / "opened-here";  // the path the application compares, not where Git runs
  r.repository_path = repository;
  r.labels = {std::move(label)};
  r.request_id = id;
  r.kind = git::mutation::MutationKind::Commit;
  return r;
}

MutationSuccess success_of(const MutationRequest& r) {
  return MutationSuccess{.worktree = r.worktree_path,
                         .repository = r.repository_path,
                         .paths = r.paths,
                         .hunk_ids = r.hunk_ids,
                         .labels = r.labels,
                         .request_id = r.request_id,
                         .kind = r.kind,
                         .sub_kind = r.sub_kind};
}

std::uint64_t id_of(const MutationResult& result) {
  return std::visit([](const auto& answer) { return answer.request_id; }, result);
}

// One line per event: "started 1", "stage 1 3", "finished 1 ok" or "finished 1 failed: message".
std::string line(const MutationTaskEvent& event) {
  if (const auto* started = std::get_if<MutationTaskEvent::Started>(&event.value))
    return "started " + std::to_string(started->request.request_id);
  if (const auto* progress = std::get_if<MutationTaskEvent::Progress>(&event.value))
    return "stage " + std::to_string(progress->request_id) + " " + std::to_string(static_cast<int>(progress->stage));
  const auto& result = std::get<MutationTaskEvent::Finished>(event.value).result;
  const auto* outcome = std::get_if<MutationOutcome>(&result);
  return "finished " + std::to_string(id_of(result)) + (outcome ? " failed: " + outcome->message : " ok");
}

// Drains as the event loop does: a Finished event is told to the queue first. Opens the gate of
// every request whose Started event arrived, so a service waiting on it proves the order.
std::vector<std::string> drain(MutationQueue& queue, std::size_t finished, test::Gate* started = nullptr) {
  std::vector<std::string> lines;
  while (finished > 0) {
    auto event = test::receive(queue.receiver());
    if (!event) {
      ADD_FAILURE() << "no event after " << ::testing::PrintToString(lines);
      break;
    }
    if (const auto* s = std::get_if<MutationTaskEvent::Started>(&event->value); s && started)
      started->open(s->request.request_id);
    if (const auto* f = std::get_if<MutationTaskEvent::Finished>(&event->value)) {
      EXPECT_TRUE(queue.finish(f->result).has_value());
      --finished;
    }
    lines.push_back(line(*event));
  }
  return lines;
}

// Commits with the request's label as message, reporting two stages; refuses to run Git before
// the test has seen the request's Started event.
MutationService committing(std::shared_ptr<test::Gate> started) {
  return [started](const MutationRequest& r, const git::GitSettings& settings, const platform::CancelToken& cancel,
                   const MutationProgress& progress) -> MutationResult {
    if (!started->wait(r.request_id)) {
      MutationOutcome early;
      early.request_id = r.request_id;
      early.repository = r.repository_path;
      early.message = "Git would have run before Started was sent";
      return early;
    }
    progress.report(MutationStage::WritingCommitMessage);
    progress.report(MutationStage::ApplyingMutation);
    auto out = git::run(
        settings, git::GitCommand::make(r.repository_path, {"commit", "--allow-empty", "-m", r.labels[0]}), cancel);
    if (!out) {
      MutationOutcome failed;
      failed.request_id = r.request_id;
      failed.repository = r.repository_path;
      failed.message = out.error().display();
      return failed;
    }
    return success_of(r);
  };
}

TEST(MutationQueue, ChangesOfOneRepositoryRunInTheOrderAsked) {
  test::GitRepo repo;
  repo.commit_file("f", "1\n", "base");
  auto started = std::make_shared<test::Gate>();
  MutationQueue queue(committing(started));

  ASSERT_TRUE(queue.enqueue(request(repo.path(), 1, "first")).has_value());
  ASSERT_TRUE(queue.enqueue(request(repo.path(), 2, "second")).has_value());
  EXPECT_TRUE(queue.is_running(repo.path()));
  EXPECT_EQ(queue.waiting(repo.path()), 1U);

  EXPECT_EQ(drain(queue, 2, started.get()),
            (std::vector<std::string>{"started 1", "stage 1 2", "stage 1 3", "finished 1 ok", "started 2", "stage 2 2",
                                      "stage 2 3", "finished 2 ok"}));
  EXPECT_EQ(repo.git("log --format=%s"), "second\nfirst\nbase\n");
  EXPECT_FALSE(queue.is_running(repo.path()));
  EXPECT_EQ(queue.waiting(repo.path()), 0U);
}

TEST(MutationQueue, AWaitingChangeStartsWhenTheRunningOneIsToldFinished) {
  const std::filesystem::path one = "/nonexistent/one";
  const std::filesystem::path two = "/nonexistent/two";
  auto gate = std::make_shared<test::Gate>();
  std::vector<git::GitSettings> settings_seen;  // written by held jobs one at a time
  std::mutex settings_lock;
  MutationQueue queue([&, gate](const MutationRequest& r, const git::GitSettings& settings,
                                const platform::CancelToken& cancel, const MutationProgress&) -> MutationResult {
    {
      std::lock_guard lock(settings_lock);
      settings_seen.push_back(settings);
    }
    gate->wait(r.request_id);
    EXPECT_FALSE(cancel.is_cancelled());
    return success_of(r);
  });

  ASSERT_TRUE(queue.enqueue(request(one, 1)).has_value());
  // The same repository written differently: compared component by component.
  ASSERT_TRUE(queue.enqueue(request("/nonexistent//one", 2)).has_value());
  ASSERT_TRUE(queue.enqueue(request(two, 3)).has_value());
  ASSERT_TRUE(gate->called(1));
  ASSERT_TRUE(gate->called(3));  // another repository does not wait
  EXPECT_EQ(queue.waiting(one), 1U);

  // An answer that is not the running one changes nothing.
  ASSERT_TRUE(queue.finish(one, 2).has_value());
  ASSERT_TRUE(queue.finish("/nonexistent/three", 1).has_value());
  EXPECT_EQ(queue.waiting(one), 1U);

  gate->open(1);
  auto event = test::receive(queue.receiver());
  while (event && !std::holds_alternative<MutationTaskEvent::Finished>(event->value))
    event = test::receive(queue.receiver());
  ASSERT_TRUE(event.has_value());
  const auto& result = std::get<MutationTaskEvent::Finished>(event->value).result;
  ASSERT_EQ(id_of(result), 1U);
  EXPECT_EQ(queue.waiting(one), 1U);  // received but not yet told: still waiting
  ASSERT_TRUE(queue.finish(result).has_value());
  EXPECT_EQ(queue.waiting(one), 0U);
  EXPECT_TRUE(queue.is_running(one));
  ASSERT_TRUE(gate->called(2));

  gate->open(2);
  gate->open(3);
  const auto rest = drain(queue, 2);
  EXPECT_EQ(std::ranges::count(rest, std::string("finished 2 ok")), 1);
  EXPECT_EQ(std::ranges::count(rest, std::string("finished 3 ok")), 1);
  EXPECT_FALSE(queue.is_running(one));
  EXPECT_FALSE(queue.is_running(two));

  std::lock_guard lock(settings_lock);
  ASSERT_EQ(settings_seen.size(), 3U);
  EXPECT_EQ(settings_seen[0].program, "git");
  EXPECT_EQ(settings_seen[0].timeout, std::chrono::seconds(30));
  EXPECT_EQ(settings_seen[0].stdout_limit, 16U * 1024 * 1024);
  EXPECT_EQ(settings_seen[0].stderr_limit, 16U * 1024);
}

TEST(MutationQueue, AJobThatThrowsStillAnswersAndFreesItsRepository) {
  const std::filesystem::path repo = "/nonexistent/repo";
  MutationQueue queue([](const MutationRequest& r, const git::GitSettings&, const platform::CancelToken&,
                         const MutationProgress& progress) -> MutationResult {
    progress.report(MutationStage::VerifyingExactScope);
    if (r.request_id == 1) throw std::runtime_error("boom");
    throw 42;
  });
  ASSERT_TRUE(queue.enqueue(request(repo, 1)).has_value());
  ASSERT_TRUE(queue.enqueue(request(repo, 2)).has_value());
  EXPECT_EQ(
      drain(queue, 2),
      (std::vector<std::string>{"started 1", "stage 1 0", "finished 1 failed: background job failed: boom", "started 2",
                                "stage 2 0", "finished 2 failed: background job failed: unknown exception"}));
  EXPECT_FALSE(queue.is_running(repo));
}

// The program's queue runs the executor: a real stage of a real path, its stages in order under
// the request's worktree path and id, then the success.
TEST(MutationQueue, TheProgramsQueueRunsTheExecutor) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "base");
  repo.sh("echo changed > a.txt");
  auto built = MutationRequest::path_mutation(4, repo.path() / "opened-here", repo.path(),
                                              git::repository::HeadState{}, git::mutation::MutationKind::StagePaths,
                                              git::repository::OperationKind::Merge, {"a.txt"});
  ASSERT_TRUE(built.has_value());
  MutationQueue queue;
  ASSERT_TRUE(queue.enqueue(*built).has_value());

  std::vector<MutationTaskEvent> events;
  while (events.empty() || !std::holds_alternative<MutationTaskEvent::Finished>(events.back().value)) {
    auto event = test::receive(queue.receiver());
    ASSERT_TRUE(event.has_value()) << events.size();
    events.push_back(std::move(*event));
  }
  std::vector<std::string> lines;
  for (const auto& event : events) lines.push_back(line(event));
  EXPECT_EQ(lines, (std::vector<std::string>{"started 4", "stage 4 0", "stage 4 3", "finished 4 ok"}));
  for (const auto& event : events) {
    if (const auto* progress = std::get_if<MutationTaskEvent::Progress>(&event.value)) {
      EXPECT_EQ(progress->worktree, repo.path() / "opened-here");
    }
  }
  const auto& result = std::get<MutationTaskEvent::Finished>(events.back().value).result;
  EXPECT_EQ(result, MutationResult{success_of(*built)});
  EXPECT_EQ(repo.git("status --porcelain=v1"), "M  a.txt\n");
  ASSERT_TRUE(queue.finish(result).has_value());
  EXPECT_FALSE(queue.is_running(repo.path()));
}

}  // namespace
}  // namespace ovix::tasks
