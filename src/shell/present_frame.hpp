#pragma once

// One frame on the screen: the renderer draws the snapshot through the toolkit, which writes
// only the changed cells; the hit map it records is kept for the mouse.

#include <expected>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "platform/io_error.hpp"
#include "shell/shell_terminal.hpp"
#include "ui/hit_map.hpp"

namespace ovix::shell {

struct PresentedFrame {
  ui::HitMap hits;
  std::vector<std::string> status_texts;  // each becomes a SetStatus action, in order
};

std::expected<PresentedFrame, platform::IoError> present_frame(ShellTerminal& shell, const app::AppSnapshot& snapshot);

}  // namespace ovix::shell
