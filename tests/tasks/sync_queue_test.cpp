#include "tasks/sync_queue.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "receive.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::tasks {
namespace {

using app::SyncTaskEvent;
using git::remote::SyncKind;
using git::remote::SyncOutcome;
using git::remote::SyncRequest;
using git::remote::SyncResult;
using git::remote::SyncSuccess;

// A bare origin with one commit and clones of it; each clone's Git runs through a fake `git`
// that records its process id in CLONE.pids and holds until CLONE.release exists, then runs the
// real Git.
class Remotes {
 public:
  Remotes() : origin_("--bare") {
    test::GitRepo seed;
    seed.commit_file("f", "1\n", "base");
    seed.git("push -q " + test::shell_quote(origin_.path().native()) + " HEAD:refs/heads/main");
    program_ = test::write_script(bin_, "git",
                                  "echo $$ >> \"$3.pids\"\n"
                                  "while [ ! -e \"$3.release\" ]; do sleep 0.01; done\n"
                                  "exec git \"$@\"\n");
  }

  // A clone with a commit origin does not have yet.
  std::filesystem::path clone(const std::string& name) {
    const auto path = dir_ / name;
    test::sh(dir_.path(), "git clone -q " + test::shell_quote(origin_.path().native()) + " " + name + " && cd " + name +
                              " && git commit -q --allow-empty -m " + name);
    return path;
  }

  void release(const std::filesystem::path& clone) const {
    test::sh(dir_.path(), ": > " + test::shell_quote(clone.native() + ".release"));
  }
  std::vector<int> pids(const std::filesystem::path& clone) const { return test::read_pids(clone.native() + ".pids"); }
  // Blocks until the fake Git of the clone started `count` times.
  bool started(const std::filesystem::path& clone, std::size_t count) const {
    for (int i = 0; i < 2000; ++i) {
      if (pids(clone).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string origin_main() const { return origin_.git("rev-parse main"); }
  const std::filesystem::path& program() const { return program_; }

 private:
  test::GitRepo origin_;
  test::TempDir dir_;
  test::TempDir bin_;
  std::filesystem::path program_;
};

SyncRequest request(const std::filesystem::path& worktree, std::uint64_t operation_id, SyncKind kind) {
  SyncRequest r;
  r.repository = worktree / "opened-here";  // the path the application compares, not where Git runs
  r.worktree = worktree;
  r.remote = "origin";
  r.operation_id = operation_id;
  r.kind = kind;
  return r;
}

// What each synchroniser call saw, for the jobs whose answers nobody receives.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::uint64_t, SyncResult> results;
  std::vector<git::GitSettings> settings;

  std::optional<SyncResult> result(std::uint64_t operation_id) {
    std::unique_lock guard(lock);
    if (!changed.wait_for(guard, std::chrono::seconds(20), [&] { return results.contains(operation_id); }))
      return std::nullopt;
    return results.at(operation_id);
  }
};

// A fetch or push through the holding fake Git; Git's failures become the outcome, a stopped run
// the Cancelled kind.
SyncService synchronizer(const Remotes& remotes, std::shared_ptr<Seen> seen) {
  return [program = remotes.program(), seen](const SyncRequest& r, const git::GitSettings& settings,
                                             const platform::CancelToken& cancel,
                                             const SyncProgressReporter& report) -> SyncResult {
    report(git::remote::SyncProgress{git::remote::SyncProgress::Starting{}});
    git::GitSettings held = settings;
    held.program = program;
    const auto command =
        (r.kind == SyncKind::Fetch
             ? git::GitCommand::make(r.worktree, {"fetch", "-q", "--", "origin"})
             : git::GitCommand::make(r.worktree, {"push", "-q", "--", "origin", "HEAD:refs/heads/main"}))
            .as(git::GitAccess::Synchronisation);
    auto out = git::run(held, command, cancel);
    SyncResult result = SyncSuccess{r, std::nullopt};
    if (!out) {
      const bool stopped = out.error().kind() == git::GitProcessError::Kind::Cancelled;
      SyncOutcome outcome;
      outcome.request = r;
      outcome.message = out.error().display();
      outcome.failure_kind = stopped ? git::GitFailureKind{git::GitFailureKind::Cancelled{}}
                                     : git::GitFailureKind{git::GitFailureKind::Command{}};
      result = std::move(outcome);
    }
    std::lock_guard guard(seen->lock);
    seen->results.emplace(r.operation_id, result);
    seen->settings.push_back(settings);
    seen->changed.notify_all();
    return result;
  };
}

std::string outcome_text(const SyncResult& result) {
  if (std::holds_alternative<SyncSuccess>(result)) return "ok";
  const auto& outcome = std::get<SyncOutcome>(result);
  return outcome.failure_kind.debug_text() + ": " + outcome.message;
}

// One line per event: "started 1 cancellable", "progress 1", "finished 1 ok".
std::string line(const SyncTaskEvent& event, const std::filesystem::path& worktree) {
  if (const auto* started = std::get_if<SyncTaskEvent::Started>(&event.value))
    return "started " + std::to_string(started->request.operation_id) +
           (started->cancellation_unavailable ? " uncancellable" : " cancellable");
  if (const auto* progress = std::get_if<SyncTaskEvent::Progress>(&event.value)) {
    EXPECT_EQ(progress->worktree, worktree / "opened-here");
    return "progress " + std::to_string(progress->operation_id);
  }
  const auto& result = std::get<SyncTaskEvent::Finished>(event.value).result;
  const auto id = std::visit([](const auto& answer) { return answer.request.operation_id; }, result);
  return "finished " + std::to_string(id) + " " + outcome_text(result);
}

// Receives up to and including the next Finished event, telling the queue as the event loop does.
std::vector<std::string> drain_one(SyncQueue& queue, const std::filesystem::path& worktree) {
  std::vector<std::string> lines;
  for (;;) {
    auto event = test::receive(queue.receiver());
    if (!event) {
      ADD_FAILURE() << "no event after " << ::testing::PrintToString(lines);
      return lines;
    }
    lines.push_back(line(*event, worktree));
    if (const auto* finished = std::get_if<SyncTaskEvent::Finished>(&event->value)) {
      EXPECT_TRUE(queue.finish(finished->result).has_value());
      return lines;
    }
  }
}

TEST(SyncQueue, CancelLeavesPushesAndWaitingFetchesAlone) {
  Remotes remotes;
  const auto clone = remotes.clone("a");
  auto seen = std::make_shared<Seen>();
  SyncQueue queue(synchronizer(remotes, seen));

  ASSERT_TRUE(queue.enqueue(request(clone, 1, SyncKind::Push)).has_value());
  ASSERT_TRUE(queue.enqueue(request(clone, 2, SyncKind::Fetch)).has_value());
  ASSERT_TRUE(remotes.started(clone, 1));
  EXPECT_EQ(queue.waiting(clone), 1U);
  queue.cancel(clone, 1);  // a push
  queue.cancel(clone, 2);  // the fetch, still waiting
  queue.cancel(clone / "other", 1);

  remotes.release(clone);
  EXPECT_EQ(drain_one(queue, clone),
            (std::vector<std::string>{"started 1 uncancellable", "progress 1", "finished 1 ok"}));
  EXPECT_EQ(remotes.origin_main(), test::sh(clone, "git rev-parse HEAD"));
  EXPECT_EQ(drain_one(queue, clone),
            (std::vector<std::string>{"started 2 cancellable", "progress 2", "finished 2 ok"}));
  EXPECT_FALSE(queue.is_running(clone));

  std::lock_guard guard(seen->lock);
  ASSERT_EQ(seen->settings.size(), 2U);
  EXPECT_EQ(seen->settings[0].program, "git");
  EXPECT_EQ(seen->settings[0].timeout, std::chrono::seconds(120));
  EXPECT_EQ(seen->settings[0].stdout_limit, 2U * 1024 * 1024);
  EXPECT_EQ(seen->settings[0].stderr_limit, 64U * 1024);
}

TEST(SyncQueue, CancelStopsTheRunningFetchWhichStillAnswersOnce) {
  Remotes remotes;
  const auto clone = remotes.clone("a");
  SyncQueue queue(synchronizer(remotes, std::make_shared<Seen>()));

  ASSERT_TRUE(queue.enqueue(request(clone, 5, SyncKind::Fetch)).has_value());
  ASSERT_TRUE(remotes.started(clone, 1));
  queue.cancel(clone, 4);  // another operation
  EXPECT_TRUE(queue.is_running(clone));
  queue.cancel(clone, 5);
  EXPECT_EQ(drain_one(queue, clone), (std::vector<std::string>{"started 5 cancellable", "progress 5",
                                                               "finished 5 Cancelled: Git command was cancelled"}));
  EXPECT_EQ(test::survivors(remotes.pids(clone)), std::vector<int>{});
  EXPECT_FALSE(queue.is_running(clone));
  // Nothing follows the one answer, and the freed worktree starts the next request at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(queue.receiver().try_recv(), std::nullopt);
  ASSERT_TRUE(queue.enqueue(request(clone, 6, SyncKind::Fetch)).has_value());
  remotes.release(clone);
  EXPECT_EQ(drain_one(queue, clone).back(), "finished 6 ok");
}

TEST(SyncQueue, DroppingTheQueueStopsRunningFetchesButNotPushes) {
  Remotes remotes;
  const auto fetching = remotes.clone("fetching");
  const auto pushing = remotes.clone("pushing");
  auto seen = std::make_shared<Seen>();
  {
    SyncQueue queue(synchronizer(remotes, seen));
    ASSERT_TRUE(queue.enqueue(request(fetching, 1, SyncKind::Fetch)).has_value());
    ASSERT_TRUE(queue.enqueue(request(pushing, 2, SyncKind::Push)).has_value());
    ASSERT_TRUE(queue.enqueue(request(pushing, 3, SyncKind::Fetch)).has_value());  // waiting: never runs
    ASSERT_TRUE(remotes.started(fetching, 1));
    ASSERT_TRUE(remotes.started(pushing, 1));
  }
  auto fetched = seen->result(1);
  ASSERT_TRUE(fetched.has_value());
  EXPECT_EQ(outcome_text(*fetched), "Cancelled: Git command was cancelled");
  EXPECT_EQ(test::survivors(remotes.pids(fetching)), std::vector<int>{});

  remotes.release(pushing);
  auto pushed = seen->result(2);
  ASSERT_TRUE(pushed.has_value());
  EXPECT_EQ(outcome_text(*pushed), "ok");
  EXPECT_EQ(remotes.origin_main(), test::sh(pushing, "git rev-parse HEAD"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(remotes.pids(pushing).size(), 1U);
}

TEST(SyncQueue, AJobThatThrowsStillAnswersAndFreesItsWorktree) {
  const std::filesystem::path worktree = "/nonexistent/repo";
  SyncQueue queue([](const SyncRequest& r, const git::GitSettings&, const platform::CancelToken&,
                     const SyncProgressReporter&) -> SyncResult {
    // The text of an exception may quote a remote URL with its credentials.
    if (r.operation_id == 1) throw std::runtime_error("boom at https://user:secret@example.test/repo.git");
    return SyncSuccess{r, std::nullopt};
  });
  ASSERT_TRUE(queue.enqueue(request(worktree, 1, SyncKind::Pull)).has_value());
  ASSERT_TRUE(queue.enqueue(request(worktree, 2, SyncKind::Fetch)).has_value());
  EXPECT_EQ(drain_one(queue, worktree), (std::vector<std::string>{"started 1 uncancellable",
                                                                  "finished 1 Command: background job failed: boom at "
                                                                  "https://example.test/repo.git"}));
  EXPECT_EQ(drain_one(queue, worktree), (std::vector<std::string>{"started 2 cancellable", "finished 2 ok"}));
  EXPECT_FALSE(queue.is_running(worktree));
}

}  // namespace
}  // namespace ovix::tasks
