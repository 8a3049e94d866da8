#pragma once

// One frame of the screen renderer drawn the way the program draws it: through the toolkit's
// terminal on a memory backend, the bytes replayed on the virtual screen. The test fails when the
// screen differs from the buffer or the replay saw anything but our own sequences; the rows come
// back as `tmux capture-pane -p` shows them.

#include <optional>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/terminal.hpp"
#include "ui/hit_map.hpp"

namespace ovix::test {

struct FrameCapture {
  std::vector<std::string> rows;  // trailing blanks removed
  tui::Buffer buffer;
  ui::HitMap hits;
  std::optional<tui::Position> cursor;
  std::string bytes;  // what the terminal wrote for the frame on an empty screen
};

FrameCapture capture_frame(const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Size size);

// A row with its trailing blanks removed.
std::string trimmed_row(const tui::Buffer& buf, std::uint16_t y);

}  // namespace ovix::test
