#include "shell/execute_effects.hpp"

#include <utility>

#include "shell/diff_effects.hpp"
#include "shell/load_effects.hpp"
#include "shell/queue_effects.hpp"
#include "terminal/signal_guard.hpp"

namespace ovix::shell {

namespace {

using app::Effect;
using Result = std::expected<Flow, platform::IoError>;

// Gives the terminal back, runs `meanwhile` (the process is stopped only when it stops it) and
// takes the terminal again. The screen is cleared and drawn anew whatever it showed meanwhile.
template <class Meanwhile>
Result suspend(ShellTerminal& shell, bool& needs_redraw, Meanwhile&& meanwhile) {
  if (auto released = shell.modes.release(); !released) return std::unexpected(released.error());
  meanwhile();
  auto acquired = shell.modes.acquire();
  if (shell.modes.acquired) shell.forget_sent_metadata();
  // A failed clear says more than a failed acquire: the terminal is in an unknown state.
  if (auto cleared = shell.terminal.clear(); !cleared) return std::unexpected(cleared.error());
  if (!acquired) return std::unexpected(acquired.error());
  needs_redraw = true;
  return Flow::Continue;
}

Result apply_terminal_settings(const Effect::ApplyTerminalSettings& effect, ShellTerminal& shell, bool& needs_redraw) {
  shell.theme = effect.settings.theme;
  auto applied = shell.modes.apply_input_settings(effect.settings.mouse_capture, effect.settings.seamless_pane_controls);
  if (!applied) return std::unexpected(applied.error());
  needs_redraw = true;
  return Flow::Continue;
}

Result start_background(const Effect& effect, Workers& workers) {
  if (auto started = perform_background_effect(effect, workers); !started) return std::unexpected(started.error());
  return Flow::Continue;
}

Result perform(app::App* app, const Effect& effect, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  if (performs_queue_effect(effect)) return perform_queue_effect(app, effect, shell, workers, needs_redraw);
  switch (effect.kind()) {
    case Effect::Redraw::kKind:
      needs_redraw = true;
      return Flow::Continue;
    case Effect::DiscoverRepository::kKind:
    case Effect::LoadHistoryPage::kKind:
    case Effect::LoadCommitDetails::kKind:
    case Effect::LoadCommitFiles::kKind:
    case Effect::LoadRefs::kKind:
    case Effect::LoadRemotes::kKind:
    case Effect::LoadConfig::kKind:
    case Effect::PersistTrust::kKind:
    case Effect::SavePreviewPreferences::kKind:
    case Effect::ReadPathIdentity::kKind:
      return start_background(effect, workers);
    case Effect::PrepareDiff::kKind:
    case Effect::CancelDiff::kKind:
      if (auto done = perform_diff_effect(effect, workers); !done) return std::unexpected(done.error());
      return Flow::Continue;
    case Effect::ApplyTerminalSettings::kKind:
      return apply_terminal_settings(std::get<Effect::ApplyTerminalSettings>(effect.value), shell, needs_redraw);
    case Effect::Quit::kKind:
      return Flow::Quit;
    case Effect::Suspend::kKind:
      return suspend(shell, needs_redraw, [] {});
    default:  // the queue effects, above
      return Flow::Continue;
  }
  return Flow::Continue;
}

Result perform_all(app::App* app, const app::Effects& effects, ShellTerminal& shell, Workers& workers,
                   bool& needs_redraw) {
  for (const auto& effect : effects) {
    auto flow = perform(app, effect, shell, workers, needs_redraw);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  return Flow::Continue;
}

}  // namespace

Result perform_effects(const app::Effects& effects, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  return perform_all(nullptr, effects, shell, workers, needs_redraw);
}

Result stop_and_continue(ShellTerminal& shell, bool& needs_redraw) {
  return suspend(shell, needs_redraw, [] { terminal::signal_guard::stop_process(); });
}

Result execute_effects(app::App& app, app::Action action, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  app::Effects effects = app.apply(std::move(action));
  return perform_all(&app, effects, shell, workers, needs_redraw);
}

}  // namespace ovix::shell
