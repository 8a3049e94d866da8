// Frames (the toolkit's backend) and mode sequences (the terminal layer's backend) share one
// writer; these tests run both at once on a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/mode_sequences.hpp"
#include "terminal/posix_backend.hpp"
#include "terminal/pty.hpp"
#include "tui/fd_backend.hpp"

namespace ovix::terminal {
namespace {

// Reads the master side until `count` bytes arrived or nothing came for a long while.
std::string read_all_output(const test::Pty& pty, std::size_t count) {
  std::string out;
  char chunk[8192];
  while (out.size() < count) {
    pollfd p{pty.master(), POLLIN, 0};
    const int ready = ::poll(&p, 1, 10000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got = ::read(pty.master(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  return out;
}

// Whether `stream` is whole frames and whole mode sequences one after another; the offset of the
// first byte that is neither, else npos.
std::size_t first_broken_byte(std::string_view stream, std::string_view frame) {
  const std::array<std::string_view, 4> sequences = {kHideCursor, kShowCursor, kEnableMouseCapture,
                                                     kDisableMouseCapture};
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::string_view rest = stream.substr(pos);
    if (rest.starts_with(frame)) {
      pos += frame.size();
      continue;
    }
    bool matched = false;
    for (auto sequence : sequences) {
      if (!rest.starts_with(sequence)) continue;
      pos += sequence.size();
      matched = true;
      break;
    }
    if (!matched) return pos;
  }
  return std::string_view::npos;
}

// Frames far larger than the terminal's buffer, so each takes many writes, and mode switches in
// between from a second thread: no sequence is ever cut by the other thread's bytes, with a
// blocking terminal and with one that answers EAGAIN while it is full.
TEST(SharedWriter, FramesAndModeSequencesFromTwoThreadsNeverInterleave) {
  constexpr int kFrames = 12;
  constexpr int kSwitches = 150;
  std::string frame = "\x1b[H";
  for (int i = 0; i < 60000; ++i) frame += static_cast<char>('a' + i % 26);
  frame += "\x1b[0m";

  for (bool non_blocking : {false, true}) {
    test::Pty pty;
    pty.make_slave_raw();
    if (non_blocking) ::fcntl(pty.slave(), F_SETFL, ::fcntl(pty.slave(), F_GETFL) | O_NONBLOCK);

    std::atomic<bool> frames_ok{true};
    std::atomic<bool> modes_ok{true};
    std::thread frames([&] {
      tui::FdBackend backend(pty.slave());
      for (int i = 0; i < kFrames; ++i) {
        if (!backend.write(frame)) frames_ok = false;
      }
    });
    std::thread modes([&] {
      PosixBackend backend(pty.slave(), pty.slave());
      for (int i = 0; i < kSwitches; ++i) {
        if (!backend.set_cursor_hidden(i % 2 == 0) || !backend.set_mouse_capture(i % 2 == 0)) modes_ok = false;
        std::this_thread::yield();
      }
    });

    const std::size_t expected = kFrames * frame.size() +
                                 kSwitches / 2 * (kHideCursor.size() + kShowCursor.size() +
                                                  kEnableMouseCapture.size() + kDisableMouseCapture.size());
    const std::string received = read_all_output(pty, expected);
    frames.join();
    modes.join();

    EXPECT_TRUE(frames_ok) << "non-blocking " << non_blocking;
    EXPECT_TRUE(modes_ok) << "non-blocking " << non_blocking;
    ASSERT_EQ(received.size(), expected) << "non-blocking " << non_blocking;
    const std::size_t broken = first_broken_byte(received, frame);
    EXPECT_EQ(broken, std::string_view::npos)
        << "non-blocking " << non_blocking << ": "
        << testing::PrintToString(received.substr(broken == std::string_view::npos ? 0 : broken, 40));
  }
}

}  // namespace
}  // namespace ovix::terminal
