/*
 * Checks non-blocking pipe reads and writes, and the wait for readiness between them. Results have
 * two layers: the outer one tells failure from success, and inside it a read tells "nothing yet"
 * from a byte count.
 */
#include "platform/io_poll.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/fd.hpp"

namespace ovix::platform {
namespace {

using namespace std::chrono_literals;

TEST(PipeIo, WriteToAClosedPipeFailsWithoutSigpipe) {
  // With the default disposition a stray SIGPIPE would end this test process.
  struct sigaction dfl{}, saved{};
  dfl.sa_handler = SIG_DFL;
  ASSERT_EQ(::sigaction(SIGPIPE, &dfl, &saved), 0);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  Fd read_end(fds[0]), write_end(fds[1]);
  // Closing the only read end is what makes the next write fail with EPIPE.
  read_end.reset();
  auto written = write_some(write_end.get(), std::string_view("data"));
  // Pending signals are noted before the old disposition returns, so a SIGPIPE left blocked would
  // show here.
  sigset_t pending;
  ::sigpending(&pending);
  ::sigaction(SIGPIPE, &saved, nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().display(), "Broken pipe (os error 32)");
  EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
}

TEST(PipeIo, ReadsWritesAndWaits) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  Fd read_end(fds[0]), write_end(fds[1]);
  char buffer[8];
  EXPECT_EQ(*read_some(read_end.get(), buffer), std::nullopt);  // nothing yet

  // The item with descriptor -1 must never become ready nor make the poll fail.
  PollItem items[] = {{read_end.get(), IoWait::Read}, {write_end.get(), IoWait::Write}, {-1, IoWait::Read}};
  ASSERT_TRUE(poll_io(items, 0ns));
  EXPECT_FALSE(items[0].ready);
  EXPECT_TRUE(items[1].ready);
  EXPECT_FALSE(items[2].ready);

  EXPECT_EQ(*write_some(write_end.get(), std::string_view("hello")), 5u);
  ASSERT_TRUE(poll_io(items, 1s));
  EXPECT_TRUE(items[0].ready);
  EXPECT_EQ(*read_some(read_end.get(), buffer), 5u);
  write_end.reset();
  // With no writer left, an empty pipe reads as 0 bytes, not as nullopt.
  EXPECT_EQ(*read_some(read_end.get(), buffer), 0u);  // end of file
}

}  // namespace
}  // namespace ovix::platform
