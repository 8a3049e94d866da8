#pragma once

// The effects that hand work to the load slots and the configuration writer, and the drains of
// their channels. A slot is told about every answer before the answer is applied.

#include <expected>

#include "app/app.hpp"
#include "app/effect.hpp"
#include "input/key_input.hpp"
#include "input/mouse_input.hpp"
#include "platform/io_error.hpp"
#include "shell/execute_effects.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"

namespace ovix::shell {

// Whether `perform_background_effect` performs this effect: the repository loads (discovery,
// history page, commit details and files, the refs pair, remotes) and the configuration work.
bool is_background_effect(const app::Effect& effect);

// Starts or parks the work `effect` asks for. Fails only when no thread can be started.
std::expected<void, platform::IoError> perform_background_effect(const app::Effect& effect, Workers& workers);

// Repository discovery answers: what discovery found, then the load.
std::expected<Flow, platform::IoError> drain_discovery(app::App& app, ShellTerminal& shell, Workers& workers,
                                                       bool& needs_redraw);

// Configuration loads, then preview saves. A load that is not the newest is dropped unapplied;
// an applied one first forgets a half-typed key sequence and a drag in progress.
std::expected<Flow, platform::IoError> drain_configuration(app::App& app, ShellTerminal& shell, Workers& workers,
                                                           bool& needs_redraw, input::PendingKeys& pending_keys,
                                                           input::PointerCapture& pointer);

// History pages, commit details, commit files, the refs pair's halves, remotes.
std::expected<Flow, platform::IoError> drain_task_results(app::App& app, ShellTerminal& shell, Workers& workers,
                                                          bool& needs_redraw);

}  // namespace ovix::shell
