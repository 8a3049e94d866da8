#pragma once

// The effects that feed the repository-change and synchronisation queues (run a change; start,
// stop or hand over a synchronisation), the sibling terminal's pane commands, the clipboard copy,
// and the draining of the two queues' messages.

#include <expected>

#include "app/app.hpp"
#include "app/effect.hpp"
#include "platform/io_error.hpp"
#include "shell/execute_effects.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"

namespace ovix::shell {

// Whether `effect` is one of RunMutation, StartSync, CancelFetch, InteractiveSync, PaneCommand and
// CopyToClipboard.
bool performs_queue_effect(const app::Effect& effect);

// Performs one of those effects. The hand-off applies its outcome as SyncFinished to `app`
// through `execute_effects`; without an application record it is an error.
std::expected<Flow, platform::IoError> perform_queue_effect(app::App* app, const app::Effect& effect,
                                                            ShellTerminal& shell, Workers& workers, bool& needs_redraw);

// The last two drain steps of a turn: every message of the change jobs, then of the synchronisation jobs, as
// MutationFinished and SyncFinished; a finished one is told to its queue first, so that the next
// waiting request of its repository starts before the answer is applied.
std::expected<Flow, platform::IoError> drain_queues(app::App& app, ShellTerminal& shell, Workers& workers,
                                                    bool& needs_redraw);

}  // namespace ovix::shell
