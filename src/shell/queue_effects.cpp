/*
 * Performs the mutation, synchronisation, pane and clipboard effects, and brings the queues'
 * events back to the application. A queued request returns through drain_queues, where a finished
 * one is reported to its queue and then applied as an action, whose effects may queue more. An
 * interactive synchronisation skips that road: it runs while the terminal is released and its
 * outcome is applied on the spot. Pane commands and clipboard text go straight to the terminal.
 */
#include "shell/queue_effects.hpp"

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "platform/cancel_token.hpp"
#include "terminal/clipboard.hpp"
#include "terminal/run_released.hpp"
#include "terminal/ulmar/sequences.hpp"

namespace ovix::shell {

namespace {

using app::Effect;
using Result = std::expected<Flow, platform::IoError>;

// Reports only whether the request was accepted; its outcome arrives later in drain_queues.
Result started(std::expected<void, platform::IoError> start) {
  if (!start) return std::unexpected(start.error());
  return Flow::Continue;
}

// Git gets the terminal; its outcome then takes the road of a background synchronisation's.
Result hand_off(app::App* app, const git::remote::SyncRequest& request, ShellTerminal& shell, Workers& workers,
                bool& needs_redraw) {
  // The synchronisation runs inside the callback, so that it has the terminal while the modes are
  // released.
  auto outcome =
      terminal::run_released(shell.modes, [&]() -> std::expected<git::remote::SyncResult, platform::IoError> {
        return workers.queues.interactive(request);
      });
  // Whatever Git printed is on the screen: the next frame is written in full.
  auto cleared = shell.terminal.clear();
  if (shell.modes.acquired) shell.forget_sent_metadata();
  // The clear is attempted even after a failed hand-off, so both can fail. One message then
  // carries both errors; a single failure is passed on as it is.
  if (!outcome && !cleared) {
    return std::unexpected(platform::IoError::other(
        fmt::format("interactive handoff failed: {}; terminal clear failed: {}", outcome.error().display_with_step(),
                    cleared.error().display_with_step())));
  }
  if (!outcome) return std::unexpected(outcome.error());
  if (!cleared) return std::unexpected(cleared.error());
  if (app == nullptr) return std::unexpected(platform::IoError::other("interactive handoff without an application"));
  app::SyncTaskEvent finished{app::SyncTaskEvent::Finished{std::move(*outcome)}};
  // Performs the follow-up effects inside this one, so a quit or an error among them becomes the
  // result of the hand-off.
  auto flow =
      execute_effects(*app, app::Action{app::Action::SyncFinished{std::move(finished)}}, shell, workers, needs_redraw);
  // The screen was cleared above, so a frame is due whether or not the follow-up effects asked for
  // one.
  if (flow && *flow == Flow::Continue) needs_redraw = true;
  return flow;
}

Result pane_command(const Effect::PaneCommand& effect, ShellTerminal& shell) {
  // The casts rely on the effect's command and direction numbers agreeing with the terminal's
  // enums.
  auto sent = shell.modes.send_pane_command(static_cast<terminal::ulmar::PaneCommand>(effect.command),
                                            static_cast<terminal::ulmar::PaneDirection>(effect.direction));
  if (!sent) return std::unexpected(sent.error());
  return Flow::Continue;
}

Result copy_to_clipboard(const Effect::CopyToClipboard& effect, ShellTerminal& shell) {
  auto encoded = terminal::encode_clipboard(shell.capabilities, effect.text);
  if (!encoded) return std::unexpected(platform::IoError::other(encoded.error().display()));
  // An empty optional is not an error: there is nothing to write, and the effect succeeds without
  // a copy.
  if (!*encoded) return Flow::Continue;
  if (auto written = shell.modes.write_decoration(**encoded); !written) return std::unexpected(written.error());
  return Flow::Continue;
}

}  // namespace

// Each kind listed needs a branch in perform_queue_effect; without one it would fall through to
// Flow::Continue there with nothing done.
bool performs_queue_effect(const app::Effect& effect) {
  switch (effect.kind()) {
    case Effect::RunMutation::kKind:
    case Effect::StartSync::kKind:
    case Effect::CancelFetch::kKind:
    case Effect::InteractiveSync::kKind:
    case Effect::PaneCommand::kKind:
    case Effect::CopyToClipboard::kKind: return true;
    default: return false;
  }
}

// Tries the kinds in turn, and at most one matches. `app` matters to the interactive hand-off
// alone and may be null for the others.
Result perform_queue_effect(app::App* app, const app::Effect& effect, ShellTerminal& shell, Workers& workers,
                            bool& needs_redraw) {
  Queues& queues = workers.queues;
  if (const auto* run = std::get_if<Effect::RunMutation>(&effect.value))
    return started(queues.mutations.enqueue(run->request));
  if (const auto* start = std::get_if<Effect::StartSync>(&effect.value))
    return started(queues.synchronizations.enqueue(start->request));
  if (const auto* cancel = std::get_if<Effect::CancelFetch>(&effect.value)) {
    queues.synchronizations.cancel(cancel->repository, cancel->operation_id);
    return Flow::Continue;
  }
  if (const auto* interactive = std::get_if<Effect::InteractiveSync>(&effect.value))
    return hand_off(app, interactive->request, shell, workers, needs_redraw);
  if (const auto* pane = std::get_if<Effect::PaneCommand>(&effect.value)) return pane_command(*pane, shell);
  if (const auto* copy = std::get_if<Effect::CopyToClipboard>(&effect.value)) return copy_to_clipboard(*copy, shell);
  return Flow::Continue;
}

// Empties the mutation channel before the synchronisation channel. A quit or an error on the way
// returns at once and leaves the remaining events where they are.
Result drain_queues(app::App& app, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  Queues& queues = workers.queues;
  while (auto event = queues.mutations.receiver().try_recv()) {
    // Other events go to the application without the queue being told, as their request has not
    // ended.
    if (const auto* finished = std::get_if<git::mutation::MutationTaskEvent::Finished>(&event->value)) {
      // Must precede the move below, because `finished` points into the event. A failure here
      // returns before the event is applied.
      if (auto next = queues.mutations.finish(finished->result); !next) return std::unexpected(next.error());
    }
    auto flow = execute_effects(app, app::Action{app::Action::MutationFinished{std::move(*event)}}, shell, workers,
                                needs_redraw);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  while (auto event = queues.synchronizations.receiver().try_recv()) {
    // Same order as for the mutations: the queue learns that the request ended before the
    // application can answer with another one.
    if (const auto* finished = std::get_if<app::SyncTaskEvent::Finished>(&event->value)) {
      if (auto next = queues.synchronizations.finish(finished->result); !next) return std::unexpected(next.error());
    }
    auto flow =
        execute_effects(app, app::Action{app::Action::SyncFinished{std::move(*event)}}, shell, workers, needs_redraw);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  return Flow::Continue;
}

}  // namespace ovix::shell
