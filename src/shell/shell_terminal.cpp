/*
 * Builds the terminal output state and resets the part that records what was already sent.
 */
#include "shell/shell_terminal.hpp"

#include <utility>

namespace ovix::shell {

ShellTerminal::ShellTerminal(tui::Terminal terminal, terminal::TerminalModes modes, theme::Theme theme,
                             const terminal::TerminalCapabilities& capabilities)
    : terminal(std::move(terminal)),
      modes(std::move(modes)),
      theme(std::move(theme)),
      capabilities(capabilities) {}

void ShellTerminal::forget_sent_metadata() {
  shape_state = {};
  last_working_directory.reset();
  // `progress_percent` may keep its old value, since state 0 means no progress is shown.
  progress_state = 0;
}

}  // namespace ovix::shell
