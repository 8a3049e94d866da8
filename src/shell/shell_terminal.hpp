#pragma once

// The shell's terminal output state for one run: the toolkit terminal the frames are drawn on,
// what the terminal was last sent beyond the frames, the modes, and the theme and capabilities
// frames are drawn with. Dropping it leaves every terminal mode.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "terminal/capabilities.hpp"
#include "terminal/modes.hpp"
#include "terminal/ulmar/grid_shapes.hpp"
#include "theme/theme.hpp"
#include "tui/terminal.hpp"

namespace ovix::shell {

struct ShellTerminal {
  tui::Terminal terminal;  // full screen; keeps the previous frame and writes only differences
  terminal::ulmar::GridShapeState shape_state;
  std::optional<std::filesystem::path> last_working_directory;
  terminal::TerminalModes modes;
  theme::Theme theme;  // replaced by ApplyTerminalSettings
  terminal::TerminalCapabilities capabilities;
  std::uint8_t progress_state = 0;  // 0 none, 1 normal with percent, 2 error, 3 indeterminate
  std::uint8_t progress_percent = 0;

  ShellTerminal(tui::Terminal terminal, terminal::TerminalModes modes, theme::Theme theme,
                const terminal::TerminalCapabilities& capabilities);

  // After someone else had the terminal: nothing beyond the frame counts as sent any more, so
  // the next frame sends what still applies.
  void forget_sent_metadata();
};

}  // namespace ovix::shell
