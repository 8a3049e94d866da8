#pragma once

// The one place where an action changes the application record and its effects become work:
// apply, then perform the effects in list order on the user-interface thread, stopping at a quit
// or at the first error (the rest of the list is dropped unperformed).

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>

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
//
// One exception to the order: the list reads (the first history page, the refs, the remotes) that
// follow a preview in the same list wait in `workers.held_lists` until that preview is prepared,
// for at most kListsWaitForPreview: the preview is on screen and their routes are not. Any later
// load, preview or cancel starts them first, so requests still start in the order they were made.
std::expected<Flow, platform::IoError> perform_effects(const app::Effects& effects, ShellTerminal& shell,
                                                       Workers& workers, bool& needs_redraw, app::App* app = nullptr);

inline constexpr std::chrono::milliseconds kListsWaitForPreview{250};

// Starts the held list reads once their preview is prepared or their time is up, or at once when
// `now` is none (a key or a click: the user may be moving to one of their routes).
std::expected<void, platform::IoError> start_held_lists(Workers& workers,
                                                        std::optional<std::chrono::steady_clock::time_point> now);

// A stop asked for from outside (SIGTSTP): the terminal is given back as at exit, the process
// stops, and once continued it takes the terminal again and the next frame repaints everything.
std::expected<Flow, platform::IoError> stop_and_continue(ShellTerminal& shell, bool& needs_redraw);

}  // namespace ovix::shell
