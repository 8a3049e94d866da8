/*
 * Runs the blocking input reader against pseudo-terminals, a pipe and real signals sent to the
 * test process. wait_for_input() has three outcomes that the tests keep apart: an event, an empty
 * optional when the time is up, and an error when input or process is ending. Signal handlers
 * belong to the whole process and a second Input is refused while one is open, so tests must close
 * theirs and put back the signal actions they change.
 */
#include "terminal/input.hpp"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "terminal/pty.hpp"

namespace ovix::terminal {
namespace {

using namespace std::chrono_literals;
using tui::char_key;
using tui::KeyCode;
using tui::KeyModifiers;
using Clock = std::chrono::steady_clock;

// Gives each test an open Input on a raw 80x24 pseudo-terminal.
struct InputTest : testing::Test {
  test::Pty pty{80, 24};
  // Must stay below pty: members are initialised in order and open() uses the pty. In reverse, the
  // input is destroyed while its terminal still exists.
  Input input = open();

  Input open() {
    pty.make_slave_raw();
    auto opened = Input::open(pty.slave(), pty.slave());
    // Throws because there is no Input to return, and the ASSERT macros cannot leave a function
    // that returns a value.
    if (!opened) throw std::runtime_error(opened.error().display_with_step());
    return std::move(*opened);
  }

  // Returns as soon as an event arrives; the guard only bounds a wait that would otherwise hang.
  // On an error or a time-out it records a failure and returns FocusLost, which no test of this
  // fixture expects, so the caller's comparison fails as well.
  Event next(std::chrono::milliseconds guard = 5000ms) {
    auto waited = input.wait_for_input(guard);
    EXPECT_TRUE(waited.has_value()) << (waited ? "" : waited.error().display_with_step());
    if (!waited || !*waited) {
      ADD_FAILURE() << "no event";
      return FocusLost{};
    }
    return **waited;
  }
};

// Running out of time is a success with an empty optional, not an error. A wait of 0ms just looks
// and returns.
TEST_F(InputTest, TimesOutWhenNothingArrives) {
  auto start = Clock::now();
  auto waited = input.wait_for_input(100ms);
  auto elapsed = Clock::now() - start;
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
  EXPECT_GE(elapsed, 100ms);
  EXPECT_LT(elapsed, 5s);  // a guard against a wait that never ends, not a speed check

  waited = input.wait_for_input(0ms);
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
}

// The three inputs are typed in one go, so events decoded beyond the first must be kept for the
// following calls.
TEST_F(InputTest, ReturnsOneEventPerCallInOrder) {
  pty.type("\x1b[<0;10;5M\x08q");
  EXPECT_EQ(next(), Event(MouseEvent{MouseEventKind::Down, MouseButton::Left, 9, 4, KeyModifiers::None}));
  EXPECT_EQ(next(), Event(char_key(U'h', KeyModifiers::Control)));
  EXPECT_EQ(next(), Event(char_key(U'q')));
  auto waited = input.wait_for_input(0ms);
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
}

TEST_F(InputTest, ALoneEscIsTheEscKeyAfterTheGrace) {
  pty.type("\x1b");
  EXPECT_EQ(next(), Event(key(KeyCode::Esc)));
  pty.type("\x1bx");
  EXPECT_EQ(next(), Event(char_key(U'x', KeyModifiers::Alt)));
}

// raise() returns after the handler has run, so all three signals are recorded before the wait
// begins. The event carries the size of the terminal, 100 by 30.
TEST_F(InputTest, ResizesAreCoalescedIntoOneEvent) {
  pty.resize(100, 30);
  ::raise(SIGWINCH);
  ::raise(SIGWINCH);
  ::raise(SIGWINCH);
  EXPECT_EQ(next(), Event(ResizeEvent{100, 30}));
  auto waited = input.wait_for_input(0ms);
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
}

// A stop from outside only wakes the wait: the process must not stop with the terminal taken.
TEST_F(InputTest, StopSignalsBecomeOneStopRequest) {
  ::raise(SIGTSTP);
  ::raise(SIGTSTP);
  EXPECT_EQ(next(), Event(StopRequested{}));
  auto waited = input.wait_for_input(0ms);
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
}

// Whoever ignores SIGTSTP or handles it themselves keeps it.
TEST(Input, AStopSignalSomeoneElseChoseStaysTheirs) {
  test::Pty pty;
  struct sigaction ignore = {};
  struct sigaction previous = {};
  struct sigaction seen = {};
  ignore.sa_handler = SIG_IGN;
  // The action must be in place before Input::open, which is the moment when the reader has to
  // notice it and leave it alone.
  ASSERT_EQ(::sigaction(SIGTSTP, &ignore, &previous), 0);
  {
    auto input = Input::open(pty.slave(), pty.slave());
    ASSERT_TRUE(input.has_value());
    ::sigaction(SIGTSTP, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, SIG_IGN);
  }
  ::sigaction(SIGTSTP, &previous, nullptr);
}

TEST_F(InputTest, TerminationSignalsEndTheWaitWithAnErrorNamingThem) {
  ::raise(SIGTERM);
  auto waited = input.wait_for_input(5000ms);
  ASSERT_FALSE(waited.has_value());
  EXPECT_EQ(waited.error().display_with_step(), "received SIGTERM");
  // It stays an error: the caller tears down instead of waiting again.
  EXPECT_FALSE(input.wait_for_input(0ms).has_value());
}

// The other signals that end a process when sent from outside end the wait the same way, also the
// interrupt and quit signals (the keys do not send them in raw mode).
TEST(Input, HangUpInterruptAndQuitEndTheWaitToo) {
  // Each signal gets its own Input, because the error sticks to the one that received it. It is
  // destroyed at the end of the round, which lets the next round open another.
  for (const auto& [sig, name] :
       {std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGQUIT, "SIGQUIT"}}) {
    SCOPED_TRACE(name);
    test::Pty pty;
    pty.make_slave_raw();
    auto input = Input::open(pty.slave(), pty.slave());
    ASSERT_TRUE(input.has_value());
    ::raise(sig);
    auto waited = input->wait_for_input(5000ms);
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error().display_with_step(), std::string("received ") + name);
  }
}

TEST(Input, ClosedInputIsAnErrorNotABusyLoop) {
  {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto input = Input::open(fds[0], fds[0]);
    ASSERT_TRUE(input.has_value());
    // The byte is written before the write end is closed: buffered input must still be delivered
    // as a key, and the hang-up is reported by the wait after it.
    ASSERT_EQ(::write(fds[1], "a", 1), 1);
    ::close(fds[1]);
    auto first = input->wait_for_input(5000ms);
    ASSERT_TRUE(first.has_value() && first->has_value());
    EXPECT_EQ(**first, Event(char_key(U'a')));
    auto waited = input->wait_for_input(5000ms);
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error().display_with_step(), "terminal input hung up");
    ::close(fds[0]);
  }
  {
    // A terminal whose master side is gone also ends in an error, with a text of its own.
    test::Pty pty;
    pty.make_slave_raw();
    auto input = Input::open(pty.slave(), pty.slave());
    ASSERT_TRUE(input.has_value());
    pty.close_master();
    auto waited = input->wait_for_input(5000ms);
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(waited.error().display_with_step(), "terminal input closed");
  }
}

// The inner scope holds the first Input. While it lives, a second open is refused and SIGTERM has
// a handler; after it, the six signals are back at their defaults and opening works again. Tests
// that change a signal action must restore it, or the check for SIG_DFL here fails.
TEST(Input, OnlyOneInputAtATimeAndSignalsAreGivenBack) {
  test::Pty pty;
  {
    auto input = Input::open(pty.slave(), pty.slave());
    ASSERT_TRUE(input.has_value());
    auto second = Input::open(pty.slave(), pty.slave());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().display_with_step(), "terminal input is already open");
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_NE(current.sa_handler, SIG_DFL);
  }
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP}) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << sig;
  }
  EXPECT_TRUE(Input::open(pty.slave(), pty.slave()).has_value());
}

// Does nothing, but has to exist: the default action of SIGALRM would end the process, and an
// ignored signal would not interrupt poll.
extern "C" void ignore_alarm(int) {}

// A signal that interrupts the poll does not shorten the wait.
TEST(Input, InterruptedWaitsGoOnWithTheTimeLeft) {
  test::Pty pty;
  auto input = Input::open(pty.slave(), pty.slave());
  ASSERT_TRUE(input.has_value());
  struct sigaction alarm {};
  alarm.sa_handler = &ignore_alarm;  // no SA_RESTART: poll fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &alarm, &previous), 0);
  // Fires after 20 ms and then every 20 ms, so a wait of 150 ms is interrupted about seven times.
  // Giving up at the first signal would return after some 20 ms, and starting over with the full
  // time would never finish.
  itimerval every{{0, 20'000}, {0, 20'000}};
  ::setitimer(ITIMER_REAL, &every, nullptr);
  auto start = Clock::now();
  auto waited = input->wait_for_input(150ms);
  auto elapsed = Clock::now() - start;
  // The timer is stopped before the old action comes back, since a late alarm would then meet the
  // default action and end the process.
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  ASSERT_TRUE(waited.has_value());
  EXPECT_FALSE(waited->has_value());
  EXPECT_GE(elapsed, 150ms);
}

}  // namespace
}  // namespace ovix::terminal
