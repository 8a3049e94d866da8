#pragma once

// The effects whose work is the terminal's: its settings, the sibling terminal's pane commands,
// the clipboard, and giving the terminal away (a suspend, a stop from outside, Git asking the user
// for credentials) and taking it back.

#include <expected>

#include "app/effect.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/io_error.hpp"
#include "shell/queues.hpp"
#include "shell/shell_terminal.hpp"

namespace ovix::shell {

// The theme for the next frame, and the mouse and pane-control modes; asks for a redraw.
std::expected<void, platform::IoError> apply_terminal_settings(const app::Effect::ApplyTerminalSettings& effect,
                                                               ShellTerminal& shell, bool& needs_redraw);

std::expected<void, platform::IoError> send_pane_command(const app::Effect::PaneCommand& effect, ShellTerminal& shell);

// Nothing is written when the terminal cannot take the clipboard sequence.
std::expected<void, platform::IoError> copy_to_clipboard(const app::Effect::CopyToClipboard& effect,
                                                         ShellTerminal& shell);

// The terminal is given back as at exit and taken again; the next frame repaints everything.
// `stop` also stops the process in between (a stop asked for from outside, SIGTSTP).
std::expected<void, platform::IoError> suspend(ShellTerminal& shell, bool& needs_redraw, bool stop);

// Git gets the terminal for `request`; the screen is cleared afterwards whatever Git printed.
std::expected<git::remote::SyncResult, platform::IoError> hand_terminal_to_git(const git::remote::SyncRequest& request,
                                                                               ShellTerminal& shell, Queues& queues);

}  // namespace ovix::shell
