#include "platform/terminal_writer.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ovix::platform {
namespace {

// Standard output pointed at a pipe for the duration of a test.
class CapturedStdout {
 public:
  CapturedStdout() {
    std::fflush(stdout);
    EXPECT_EQ(::pipe(fds_), 0);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fds_[1], STDOUT_FILENO);
  }
  ~CapturedStdout() { restore(); }

  std::string finish() {
    restore();
    std::string out;
    char buf[256];
    ssize_t got = 0;
    while ((got = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    ::close(fds_[0]);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(fds_[1]);
    saved_ = -1;
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(TerminalWriter, BytesStillBufferedOnStandardOutputGoFirst) {
  CapturedStdout captured;
  std::fputs("frame", stdout);  // no line end: still in the C library's buffer
  ASSERT_TRUE(write_to_terminal(STDOUT_FILENO, "\x1b]9;4;0\x1b\\").has_value());
  std::fputs("after", stdout);
  EXPECT_EQ(captured.finish(), "frame\x1b]9;4;0\x1b\\after");
}

TEST(TerminalWriter, AClosedDescriptorIsAnError) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  auto written = write_to_terminal(fds[1], "x");  // SIGPIPE is ignored in the tests
  ::close(fds[1]);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().display_with_step(), "write to terminal: Broken pipe");
}

}  // namespace
}  // namespace ovix::platform
