#include "tasks/work_slot.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tasks/refs_and_stashes_slot.hpp"

namespace ovix::tasks {
namespace {

struct Request {
  std::string name;
  std::uint64_t request_id = 0;
};
struct Result {
  std::uint64_t request_id = 0;
};

// The starts a slot made, in order, with the tokens it handed out; no thread is started, the
// test answers for the jobs.
struct Starts {
  std::vector<std::string> names;
  std::vector<platform::CancelToken> tokens;
};

WorkSlot<Request, Result> recording_slot(Starts& starts) {
  return WorkSlot<Request, Result>([&starts](Request request, platform::CancelToken token, Sender<Result>) {
    starts.names.push_back(request.name);
    starts.tokens.push_back(token);
    return std::expected<void, platform::IoError>{};
  });
}

TEST(WorkSlot, ABurstRunsTheRunningJobAndThenOnlyTheNewestRequest) {
  Starts starts;
  auto slot = recording_slot(starts);
  ASSERT_TRUE(slot.submit({"A", 1}));
  ASSERT_TRUE(slot.submit({"B", 2}));
  ASSERT_TRUE(slot.submit({"C", 3}));
  EXPECT_EQ(starts.names, std::vector<std::string>{"A"});
  EXPECT_TRUE(starts.tokens[0].is_cancelled());
  ASSERT_TRUE(slot.parked().has_value());
  EXPECT_EQ(slot.parked()->name, "C");
  EXPECT_EQ(slot.running_generation(), 1U);

  // A's answer frees the slot and starts C in the same step, with a fresh flag.
  ASSERT_TRUE(slot.finish(1));
  EXPECT_EQ(starts.names, (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(starts.tokens[1].is_cancelled());
  EXPECT_TRUE(slot.running());
  EXPECT_EQ(slot.running_generation(), 3U);
  EXPECT_FALSE(slot.parked().has_value());

  // C's answer leaves it idle; the next request starts at once.
  ASSERT_TRUE(slot.finish(3));
  EXPECT_FALSE(slot.running());
  ASSERT_TRUE(slot.submit({"D", 4}));
  EXPECT_EQ(starts.names.back(), "D");
}

TEST(WorkSlot, AnAnswerOfAnotherGenerationLeavesTheSlotBusyAndTheParkedRequestWaiting) {
  Starts starts;
  auto slot = recording_slot(starts);
  ASSERT_TRUE(slot.submit({"A", 5}));
  ASSERT_TRUE(slot.submit({"B", 6}));
  for (std::uint64_t other : {4U, 6U, 0U}) {
    SCOPED_TRACE(other);
    ASSERT_TRUE(slot.finish(other));
    EXPECT_TRUE(slot.running());
    EXPECT_EQ(slot.running_generation(), 5U);
    ASSERT_TRUE(slot.parked().has_value());
    EXPECT_EQ(slot.parked()->name, "B");
  }
  EXPECT_EQ(starts.names.size(), 1U);
  // An idle slot ignores answers too.
  ASSERT_TRUE(slot.finish(5));
  ASSERT_TRUE(slot.finish(6));
  ASSERT_TRUE(slot.finish(6));
  EXPECT_FALSE(slot.running());
  EXPECT_EQ(starts.names, (std::vector<std::string>{"A", "B"}));
}

TEST(WorkSlot, CancelDropsTheParkedRequestAndKeepsTheSlotBusyUntilTheAnswer) {
  Starts starts;
  auto slot = recording_slot(starts);
  slot.cancel();  // idle: nothing happens
  EXPECT_FALSE(slot.running());
  ASSERT_TRUE(slot.submit({"A", 1}));
  ASSERT_TRUE(slot.submit({"B", 2}));
  slot.cancel();
  EXPECT_TRUE(starts.tokens[0].is_cancelled());
  EXPECT_FALSE(slot.parked().has_value());
  EXPECT_TRUE(slot.running());
  ASSERT_TRUE(slot.finish(1));
  EXPECT_FALSE(slot.running());
  EXPECT_EQ(starts.names, std::vector<std::string>{"A"});
}

TEST(WorkSlot, DroppingTheSlotRaisesTheRunningFlagAndLaterSendsAreDropped) {
  Starts starts;
  std::optional<Sender<Result>> job_sender;
  {
    WorkSlot<Request, Result> slot([&](Request, platform::CancelToken token, Sender<Result> sender) {
      starts.tokens.push_back(token);
      job_sender = sender;
      return std::expected<void, platform::IoError>{};
    });
    ASSERT_TRUE(slot.submit({"A", 1}));
    ASSERT_TRUE(job_sender->send({1}));
    EXPECT_EQ(slot.receiver().try_recv()->request_id, 1U);
    EXPECT_FALSE(starts.tokens[0].is_cancelled());
  }
  EXPECT_TRUE(starts.tokens[0].is_cancelled());
  EXPECT_FALSE(job_sender->send({1}));
}

TEST(WorkSlot, AFailedThreadStartIsReported) {
  WorkSlot<Request, Result> slot([](Request, platform::CancelToken, Sender<Result>) {
    return std::expected<void, platform::IoError>(std::unexpected(platform::IoError::other("failed to spawn thread")));
  });
  auto started = slot.submit({"A", 1});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message, "failed to spawn thread");
}

struct PairStarts {
  std::vector<std::pair<std::string, std::uint64_t>> jobs;  // ("refs" | "stashes", request id)
  std::vector<platform::CancelToken> tokens;
};

RefsAndStashesSlot recording_pair(PairStarts& starts) {
  auto record = [&starts](std::string half) {
    return
        [&starts, half](app::Effect::LoadRefs request, platform::CancelToken token, Sender<app::Action::RefsLoaded>) {
          starts.jobs.emplace_back(half, request.request_id);
          starts.tokens.push_back(token);
          return std::expected<void, platform::IoError>{};
        };
  };
  return RefsAndStashesSlot(record("refs"), record("stashes"));
}

app::Effect::LoadRefs load_refs(std::uint64_t id) {
  app::Effect::LoadRefs request;
  request.request_id = id;
  return request;
}

TEST(RefsAndStashesSlot, ANewRequestStartsANewPairAtOnceAndLateHalvesOfTheOldPairTouchNothing) {
  PairStarts starts;
  auto slot = recording_pair(starts);
  ASSERT_TRUE(slot.start(load_refs(1)));
  ASSERT_TRUE(slot.start(load_refs(2)));
  using Job = std::pair<std::string, std::uint64_t>;
  EXPECT_EQ(starts.jobs, (std::vector<Job>{{"refs", 1}, {"stashes", 1}, {"refs", 2}, {"stashes", 2}}));
  EXPECT_TRUE(starts.tokens[0].is_cancelled());
  EXPECT_TRUE(starts.tokens[1].is_cancelled());
  EXPECT_FALSE(starts.tokens[2].is_cancelled());
  EXPECT_FALSE(starts.tokens[3].is_cancelled());

  // The old pair's halves arrive late: the new pair keeps both halves running.
  slot.finish(app::RefsHalf::Stashes, 1);
  slot.finish(app::RefsHalf::BranchesAndTags, 1);
  ASSERT_TRUE(slot.running().has_value());
  EXPECT_EQ(slot.running()->generation, 2U);
  EXPECT_TRUE(slot.running()->refs_running);
  EXPECT_TRUE(slot.running()->stashes_running);
  EXPECT_FALSE(starts.tokens[2].is_cancelled());

  // Its own halves, stashes first: one clears its half, both forget the pair.
  slot.finish(app::RefsHalf::Stashes, 2);
  ASSERT_TRUE(slot.running().has_value());
  EXPECT_TRUE(slot.running()->refs_running);
  EXPECT_FALSE(slot.running()->stashes_running);
  slot.finish(app::RefsHalf::BranchesAndTags, 2);
  EXPECT_FALSE(slot.running().has_value());
}

TEST(RefsAndStashesSlot, DroppingTheSlotRaisesBothFlagsOfTheRunningPair) {
  PairStarts starts;
  {
    auto slot = recording_pair(starts);
    ASSERT_TRUE(slot.start(load_refs(7)));
    slot.finish(app::RefsHalf::BranchesAndTags, 7);
  }
  ASSERT_EQ(starts.tokens.size(), 2U);
  EXPECT_TRUE(starts.tokens[0].is_cancelled());
  EXPECT_TRUE(starts.tokens[1].is_cancelled());
}

}  // namespace
}  // namespace ovix::tasks
