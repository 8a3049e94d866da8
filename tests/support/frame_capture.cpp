/*
 * Draws one frame into memory and proves the written bytes by replaying them on a virtual screen,
 * whose content must equal the terminal's own last frame. The text rows are then taken from that
 * frame, not from the replay.
 */
#include "support/frame_capture.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/virtual_screen.hpp"
#include "tui/memory_backend.hpp"
#include "ui/frame.hpp"

namespace ovix::test {

std::string trimmed_row(const tui::Buffer& buf, std::uint16_t y) {
  std::string row = buffer_row(buf, y);
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

FrameCapture capture_frame(const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Size size) {
  auto backend = std::make_unique<tui::MemoryBackend>(size);
  // The terminal takes ownership of the backend, so this pointer is valid as long as the terminal
  // lives.
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  FrameCapture out;
  const auto drawn = terminal.draw([&](tui::Frame& frame) {
    out.hits = ui::render_frame(frame, snapshot, theme);
    out.cursor = frame.cursor();
  });
  EXPECT_TRUE(drawn.has_value());
  out.bytes = memory->take_output();
  VirtualScreen screen(size.width, size.height);
  screen.feed(out.bytes);
  EXPECT_EQ(screen.compare(terminal.last_frame()), "");
  // The message is evaluated when the expectation fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(screen.faults().empty()) << screen.faults().front();
  out.buffer = terminal.last_frame();
  for (std::uint16_t y = 0; y < size.height; ++y) out.rows.push_back(trimmed_row(out.buffer, y));
  return out;
}

}  // namespace ovix::test
