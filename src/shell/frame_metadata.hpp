#pragma once

// What a frame sends besides its cells, after them and only when it changed: the sibling
// terminal's shapes, the repository root as working directory, and the progress indicator.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "platform/io_error.hpp"
#include "shell/shell_terminal.hpp"
#include "terminal/size.hpp"
#include "ui/hit_map.hpp"

namespace ovix::shell {

struct FrameProgress {
  std::uint8_t state = 0;    // 0 none, 1 normal with percent, 2 error, 3 indeterminate
  std::uint8_t percent = 0;  // state 1 only, as reported
  friend bool operator==(const FrameProgress&, const FrameProgress&) = default;
};

// From the synchronisation slot first, then the mutation slot.
FrameProgress frame_progress(const app::AppSnapshot& snapshot);

// Sends the shapes of `hits`, the working directory and the progress of `snapshot` where they
// changed, each only while the modes are acquired. A working directory that cannot be expressed
// is left out with a warning and comes back as a status text; a shape that cannot be encoded and
// every write error are errors.
std::expected<std::vector<std::string>, platform::IoError> send_frame_metadata(ShellTerminal& shell,
                                                                               const app::AppSnapshot& snapshot,
                                                                               const ui::HitMap& hits,
                                                                               terminal::TerminalSize size);

}  // namespace ovix::shell
