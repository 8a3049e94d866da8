/*
 * Drives the POSIX backend on the slave side of a pseudo-terminal and judges it from outside, by
 * the slave's termios attributes and by the bytes that arrive on the master. Some tests call the
 * backend directly; others go through TerminalModes, whose opening writes the enter sequences and
 * whose destruction writes the leave sequences. Where restoring matters, the attributes are copied
 * before anything is opened, to compare with the end state.
 */
#include "terminal/posix_backend.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <exception>

#include "terminal/mode_sequences.hpp"
#include "terminal/modes.hpp"
#include "terminal/pty.hpp"

namespace ovix::terminal {
namespace {

termios attributes(int fd) {
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  return t;
}

// Compares field by field, because a memcmp over the whole struct could also differ in padding;
// line speeds are left out.
bool same_attributes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out += p;
  return out;
}

TEST(PosixBackend, RawModeAndTheAttributesSavedAtTheFirstRawOn) {
  test::Pty pty;
  const termios before = attributes(pty.slave());
  PosixBackend backend(pty.slave(), pty.slave());

  ASSERT_TRUE(backend.set_raw_mode(true).has_value());
  termios raw = attributes(pty.slave());
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(::fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);

  ASSERT_TRUE(backend.set_raw_mode(false).has_value());
  EXPECT_TRUE(same_attributes(attributes(pty.slave()), before));

  // Someone else changes the attributes while the terminal is given away (a child, a suspension):
  // leaving raw mode again still restores what the user had when the program first took it.
  termios changed = before;
  // Only ECHO differs from `before`, so if the second raw-on saved the attributes afresh, the
  // final comparison would find ECHO missing.
  changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &changed), 0);
  ASSERT_TRUE(backend.set_raw_mode(true).has_value());
  ASSERT_TRUE(backend.set_raw_mode(false).has_value());
  EXPECT_TRUE(same_attributes(attributes(pty.slave()), before));
}

TEST(PosixBackend, ModesWriteTheirSequencesInOrder) {
  test::Pty pty;
  const termios before = attributes(pty.slave());
  auto backend = std::make_shared<PosixBackend>(pty.slave(), pty.slave());
  {
    auto modes = TerminalModes::open({}, /*mouse_capture=*/true, false, backend);
    ASSERT_TRUE(modes.has_value());
    std::string entered = concat({kEnterAlternateScreen, kHideCursor, kEnableMouseCapture});
    EXPECT_EQ(pty.read_output(entered.size()), entered);
    // The check above is built from the named constants; this literal pins their bytes, so a
    // changed constant fails here even when the output agrees with it.
    EXPECT_EQ(entered, "\x1b[?1049h\x1b[?2004h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h");
  }
  // The test still holds the backend, so it is the end of `modes` that writes these bytes. The
  // mouse modes go off in reverse: 1000, 1002, 1003, 1006 on, then 1006, 1003, 1002, 1000 off.
  std::string left = concat({kDisableMouseCapture, kShowCursor, kLeaveAlternateScreen});
  EXPECT_EQ(pty.read_output(left.size()), left);
  EXPECT_EQ(left, "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?25h\x1b[?2004l\x1b[?1049l");
  EXPECT_TRUE(same_attributes(attributes(pty.slave()), before));
}

TEST(PosixBackend, OpeningOnSomethingThatIsNoTerminalFailsAndWritesNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto modes = TerminalModes::open({}, true, false, std::make_shared<PosixBackend>(fds[0], fds[1]));
  ASSERT_FALSE(modes.has_value());
  EXPECT_EQ(modes.error().display_with_step(), "read terminal attributes: Inappropriate ioctl for device");
  ::close(fds[1]);
  char c;
  // With the write end closed, the read returns 0 only if the pipe is empty; had the failed open
  // written even one byte, it would return 1.
  EXPECT_EQ(::read(fds[0], &c, 1), 0);
  ::close(fds[0]);
}

// A process that dies while it holds the terminal gives it back first.
TEST(PosixBackend, TerminateRestoresTheTerminalBeforeTheProcessDies) {
  test::Pty pty;
  const termios before = attributes(pty.slave());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto modes = TerminalModes::open({}, true, false, std::make_shared<PosixBackend>(pty.slave(), pty.slave()));
    if (!modes) ::_exit(3);
    // Nothing is unwound here, so the destructor of `modes` does not run and the leave bytes must
    // come from what runs on the way to SIGABRT.
    std::terminate();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  std::string expected = concat({kEnterAlternateScreen, kHideCursor, kEnableMouseCapture, kDisableMouseCapture,
                                 kShowCursor, kLeaveAlternateScreen});
  EXPECT_EQ(pty.read_output(expected.size()), expected);
  EXPECT_TRUE(same_attributes(attributes(pty.slave()), before));
}

// A non-fatal signal the user chose to ignore (here a file-size limit) stays ignored: the
// process lives on, so the terminal must stay taken.
TEST(PosixBackend, AnIgnoredNonFatalSignalLeavesTheTerminalTaken) {
  test::Pty pty;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  // Signal dispositions belong to the whole process, so the old one is kept here and put back at
  // the end for the tests that follow.
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  {
    auto modes = TerminalModes::open({}, false, false, std::make_shared<PosixBackend>(pty.slave(), pty.slave()));
    ASSERT_TRUE(modes.has_value());
    ::raise(SIGXFSZ);
    EXPECT_EQ(attributes(pty.slave()).c_lflag & ICANON, 0u);
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace
}  // namespace ovix::terminal
