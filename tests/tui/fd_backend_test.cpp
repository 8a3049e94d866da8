#include "tui/fd_backend.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace ovix::tui {
namespace {

// A pseudo-terminal pair with the terminal side in raw mode, so bytes pass unchanged.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
};

TEST(FdBackend, SizeComesFromTheTerminal) {
  Pty pty;
  winsize ws{};
  ws.ws_col = 137;
  ws.ws_row = 41;
  ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &ws), 0);
  FdBackend backend(pty.slave);
  auto size = backend.size();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, (Size{137, 41}));

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  auto not_a_terminal = FdBackend(pipe_fds[1]).size();
  ASSERT_FALSE(not_a_terminal.has_value());
  EXPECT_EQ(not_a_terminal.error().os_code, ENOTTY);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

void on_signal(int) {}

// A frame far larger than the terminal's buffer, written while the writing thread is hit by
// signals (no SA_RESTART: writes return early or fail with EINTR) and, in non-blocking mode,
// while the terminal reports EAGAIN: every byte arrives, in order.
TEST(FdBackend, WritesWholeFramesThroughPartialWritesAndInterruptions) {
  for (bool non_blocking : {false, true}) {
    Pty pty;
    if (non_blocking) ::fcntl(pty.slave, F_SETFL, ::fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
    struct sigaction action{};
    struct sigaction saved{};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

    std::string frame;
    for (int i = 0; i < 300000; ++i) frame += static_cast<char>('a' + i % 26 + (i % 1000 == 0 ? 1 : 0));
    FdBackend backend(pty.slave);
    std::expected<void, platform::IoError> result;
    std::atomic<bool> done{false};
    std::thread writer([&] {
      result = backend.write(frame);
      done = true;
    });
    for (int i = 0; i < 20; ++i) {
      ::pthread_kill(writer.native_handle(), SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Read until everything arrived, or the writer gave up and nothing more comes.
    std::string received;
    char chunk[4096];
    while (received.size() < frame.size()) {
      pollfd p{pty.master, POLLIN, 0};
      if (::poll(&p, 1, 100) == 0) {
        if (done) break;
        continue;
      }
      ssize_t n = ::read(pty.master, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      received.append(chunk, static_cast<std::size_t>(n));
    }
    writer.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().display_with_step());
    EXPECT_TRUE(received == frame) << "non-blocking " << non_blocking << ": " << received.size() << " bytes";
  }
}

TEST(FdBackend, WriteErrorsAreReturned) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  auto r = FdBackend(pipe_fds[1]).write("frame");  // SIGPIPE is ignored by the test runner
  ::close(pipe_fds[1]);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().os_code, EPIPE);
}

}  // namespace
}  // namespace ovix::tui
