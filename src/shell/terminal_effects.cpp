/*
 * Carries out the effects that act on the terminal itself, through the modes and screen kept in
 * ShellTerminal. Settings, pane commands and clipboard text are sent while the modes are held. A
 * suspend and the hand-off to Git instead release the modes, take them back and then clear the
 * screen, because the previous frame no longer matches what is displayed.
 */
#include "shell/terminal_effects.hpp"

#include <fmt/format.h>

#include "terminal/clipboard.hpp"
#include "terminal/run_released.hpp"
#include "terminal/signal_guard.hpp"
#include "terminal/ulmar/sequences.hpp"

namespace ovix::shell {

std::expected<void, platform::IoError> apply_terminal_settings(const app::Effect::ApplyTerminalSettings& effect,
                                                               ShellTerminal& shell, bool& needs_redraw) {
  // The theme is replaced before the modes are tried, so it stays changed when they fail, but no
  // redraw is asked for then.
  shell.theme = effect.settings.theme;
  auto applied =
      shell.modes.apply_input_settings(effect.settings.mouse_capture, effect.settings.seamless_pane_controls);
  if (!applied) return std::unexpected(applied.error());
  needs_redraw = true;
  return {};
}

std::expected<void, platform::IoError> send_pane_command(const app::Effect::PaneCommand& effect, ShellTerminal& shell) {
  // The casts carry the numeric values across, so both pairs of enumerations must number their
  // members alike.
  return shell.modes.send_pane_command(static_cast<terminal::ulmar::PaneCommand>(effect.command),
                                       static_cast<terminal::ulmar::PaneDirection>(effect.direction));
}

std::expected<void, platform::IoError> copy_to_clipboard(const app::Effect::CopyToClipboard& effect,
                                                         ShellTerminal& shell) {
  // There are two layers: the outer one holds an encoding error, the inner one is empty when there
  // is nothing to write.
  auto encoded = terminal::encode_clipboard(shell.capabilities, effect.text);
  if (!encoded) return std::unexpected(platform::IoError::other(encoded.error().display()));
  if (!*encoded) return {};
  return shell.modes.write_decoration(**encoded);
}

std::expected<void, platform::IoError> suspend(ShellTerminal& shell, bool& needs_redraw, bool stop) {
  if (auto released = shell.modes.release(); !released) return std::unexpected(released.error());
  // The modes are already released here, so the user's shell gets an ordinary terminal; the lines
  // below run once the process is continued.
  if (stop) terminal::signal_guard::stop_process();
  auto acquired = shell.modes.acquire();
  if (shell.modes.acquired) shell.forget_sent_metadata();
  // A failed clear says more than a failed acquire: the terminal is in an unknown state.
  if (auto cleared = shell.terminal.clear(); !cleared) return std::unexpected(cleared.error());
  // Reported only now, so that the screen is cleared even when taking the terminal back failed.
  if (!acquired) return std::unexpected(acquired.error());
  needs_redraw = true;
  return {};
}

std::expected<git::remote::SyncResult, platform::IoError> hand_terminal_to_git(const git::remote::SyncRequest& request,
                                                                               ShellTerminal& shell, Queues& queues) {
  auto outcome = terminal::run_released(
      shell.modes,
      [&]() -> std::expected<git::remote::SyncResult, platform::IoError> { return queues.interactive(request); });
  // Whatever Git printed is on the screen: the next frame is written in full.
  auto cleared = shell.terminal.clear();
  // Depends on the modes being held, not on the outcome: Git's call may fail and the terminal
  // still be back.
  if (shell.modes.acquired) shell.forget_sent_metadata();
  // When both steps fail, one message carries both errors, so neither hides the other.
  if (!outcome && !cleared) {
    return std::unexpected(platform::IoError::other(
        fmt::format("interactive handoff failed: {}; terminal clear failed: {}", outcome.error().display_with_step(),
                    cleared.error().display_with_step())));
  }
  if (!outcome) return std::unexpected(outcome.error());
  if (!cleared) return std::unexpected(cleared.error());
  return std::move(*outcome);
}

}  // namespace ovix::shell
