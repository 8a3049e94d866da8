#pragma once

// The one place where an action changes the application record and its effects become work:
// apply, then perform the effects in list order on the user-interface thread, stopping at a quit
// or at the first error (the rest of the list is dropped unperformed).

#include <cstdint>
#include <expected>

#include "app/action.hpp"
#include "app/app.hpp"
#include "app/effect.hpp"
#include "platform/io_error.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"

namespace ovix::shell {

enum class Flow : std::uint8_t { Continue, Quit };

// Applies `action` to `app` and performs what it returns.
std::expected<Flow, platform::IoError> execute_effects(app::App& app, app::Action action, ShellTerminal& shell,
                                                       Workers& workers, bool& needs_redraw);

// Performs `effects` in order, as `execute_effects` does after applying its action. The terminal
// hand-off applies its outcome to `app` as SyncFinished; without an application record it is an
// error.
std::expected<Flow, platform::IoError> perform_effects(const app::Effects& effects, ShellTerminal& shell,
                                                       Workers& workers, bool& needs_redraw, app::App* app = nullptr);

// A stop asked for from outside (SIGTSTP): the terminal is given back as at exit, the process
// stops, and once continued it takes the terminal again and the next frame repaints everything.
std::expected<Flow, platform::IoError> stop_and_continue(ShellTerminal& shell, bool& needs_redraw);

}  // namespace ovix::shell
