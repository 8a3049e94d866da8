#include "tasks/channel.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "receive.hpp"

namespace ovix::tasks {
namespace {

TEST(Channel, ManySendersOneReceiverKeepEachSendersOrder) {
  auto [sender, receiver] = make_channel<std::pair<int, int>>();
  EXPECT_EQ(receiver.try_recv(), std::nullopt);
  constexpr int kSenders = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([clone = sender, s] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(clone.send({s, i}));
    });
  }
  std::map<int, int> next;
  for (int received = 0; received < kSenders * kEach; ++received) {
    auto message = test::receive(receiver);
    ASSERT_TRUE(message.has_value()) << received;
    EXPECT_EQ(message->second, next[message->first]++);
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(receiver.try_recv(), std::nullopt);
}

TEST(Channel, AfterTheReceiverIsGoneMessagesAreDropped) {
  auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
  auto queued = std::make_shared<int>(1);
  auto late = std::make_shared<int>(2);
  ASSERT_TRUE(sender.send(queued));
  EXPECT_EQ(queued.use_count(), 2);
  { auto gone = std::move(receiver); }
  EXPECT_EQ(queued.use_count(), 1);  // what was still queued went with the receiver
  EXPECT_FALSE(sender.send(late));
  EXPECT_EQ(late.use_count(), 1);
}

}  // namespace
}  // namespace ovix::tasks
