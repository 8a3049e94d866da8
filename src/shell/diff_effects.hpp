#pragma once

// The effects that hand diff preparation to the diff slot, and the drain of its answers: the slot
// is told about every answer before the answer is applied.

#include <expected>

#include "app/app.hpp"
#include "app/effect.hpp"
#include "platform/io_error.hpp"
#include "shell/execute_effects.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"

namespace ovix::shell {

// PrepareDiff submits to the slot (a running job's flag is raised and the request parks);
// CancelDiff drops the parked request and raises the running flag. Fails only when no thread can
// be started.
std::expected<void, platform::IoError> perform_diff_effect(const app::Effect& effect, Workers& workers);

// Diff preparation answers, each until the channel is empty.
std::expected<Flow, platform::IoError> drain_diffs(app::App& app, ShellTerminal& shell, Workers& workers,
                                                   bool& needs_redraw);

}  // namespace ovix::shell
