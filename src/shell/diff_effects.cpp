/*
 * Passes diff effects to the diff worker and feeds its answers back into the application as
 * actions, one at a time.
 */
#include "shell/diff_effects.hpp"

#include <utility>

namespace ovix::shell {

std::expected<void, platform::IoError> perform_diff_effect(const app::Effect& effect, Workers& workers) {
  if (const auto* prepare = std::get_if<app::Effect::PrepareDiff>(&effect.value)) return workers.diff.submit(*prepare);
  // Any other kind of effect does nothing here and counts as success.
  if (effect.kind() == app::Effect::CancelDiff::kKind) workers.diff.cancel();
  return {};
}

std::expected<Flow, platform::IoError> drain_diffs(app::App& app, ShellTerminal& shell, Workers& workers,
                                                   bool& needs_redraw) {
  while (auto prepared = workers.diff.receiver().try_recv()) {
    // The id is read before the answer is moved into the action below.
    if (auto started = workers.diff.finish(prepared->request_id); !started) return std::unexpected(started.error());
    auto flow = execute_effects(app, app::Action{std::move(*prepared)}, shell, workers, needs_redraw);
    // A quit or an error returns at once, without taking further answers.
    if (!flow || *flow == Flow::Quit) return flow;
  }
  return Flow::Continue;
}

}  // namespace ovix::shell
