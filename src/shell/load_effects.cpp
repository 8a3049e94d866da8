/*
 * Hands load and configuration effects to their workers and empties the channels on which the
 * answers return. Each drain takes what has arrived and passes it to execute_effects as an action,
 * whose own effects may submit further work. For the loads, the slot hears that its request ended
 * before the answer is applied, so a request made in response meets a slot that is already up to
 * date. A quit or an error leaves a drain at once, with later messages still in their channels.
 */
#include "shell/load_effects.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace ovix::shell {

namespace {

using app::Action;
using app::Effect;
using Outcome = std::expected<Flow, platform::IoError>;

// Tells a drain to stop. The error is tested first, because an outcome without a value must not be
// dereferenced.
bool ends(const Outcome& flow) { return !flow || *flow == Flow::Quit; }

// Every answer on `slot`'s channel: the slot first (which may start the parked request), then
// the application.
template <class Request, class Result>
Outcome drain_slot(tasks::WorkSlot<Request, Result>& slot, app::App& app, ShellTerminal& shell, Workers& workers,
                   bool& needs_redraw) {
  while (auto result = slot.receiver().try_recv()) {
    // Has to come before the move below, since the request id is read from the answer itself.
    if (auto started = slot.finish(result->request_id); !started) return std::unexpected(started.error());
    auto flow = execute_effects(app, Action{std::move(*result)}, shell, workers, needs_redraw);
    if (ends(flow)) return flow;
  }
  return Flow::Continue;
}

}  // namespace

// The kinds here must match the branches of perform_background_effect: one accepted here without a
// branch there would be reported as done with no work started.
bool is_background_effect(const Effect& effect) {
  switch (effect.kind()) {
    case Effect::DiscoverRepository::kKind:
    case Effect::LoadHistoryPage::kKind:
    case Effect::LoadCommitDetails::kKind:
    case Effect::LoadCommitFiles::kKind:
    case Effect::LoadRefs::kKind:
    case Effect::LoadRemotes::kKind:
    case Effect::LoadConfig::kKind:
    case Effect::PersistTrust::kKind:
    case Effect::SavePreviewPreferences::kKind:
    case Effect::ReadPathIdentity::kKind: return true;
    default: return false;
  }
}

std::expected<void, platform::IoError> perform_background_effect(const Effect& effect, Workers& workers) {
  // The branch is chosen at compile time from the type of the request. A kind without its own
  // branch, such as Redraw, reaches the last one and returns success with nothing started.
  return std::visit(
      [&workers](const auto& request) -> std::expected<void, platform::IoError> {
        using T = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<T, Effect::DiscoverRepository>) {
          return workers.discovery.submit(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadHistoryPage>) {
          return workers.history_page.submit(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadCommitDetails>) {
          return workers.commit_details.submit(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadCommitFiles>) {
          return workers.commit_files.submit(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadRefs>) {
          return workers.refs_and_stashes.start(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadRemotes>) {
          return workers.remotes.submit(request);
        } else if constexpr (std::is_same_v<T, Effect::LoadConfig>) {
          return tasks::spawn_config_job(workers.config, tasks::ConfigJobKind::Reload, request.repository,
                                         request.request_id);
        } else if constexpr (std::is_same_v<T, Effect::PersistTrust>) {
          return tasks::spawn_config_job(workers.config, tasks::ConfigJobKind::Trust, request.repository,
                                         request.request_id);
        } else if constexpr (std::is_same_v<T, Effect::SavePreviewPreferences>) {
          return workers.config.save_preview_preferences(request.preferences);
        } else if constexpr (std::is_same_v<T, Effect::ReadPathIdentity>) {
          return workers.path_identity.submit(request);
        } else {
          return {};
        }
      },
      effect.value);
}

Outcome drain_discovery(app::App& app, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  while (auto answer = workers.discovery.receiver().try_recv()) {
    // What discovery found comes before the load's end and leaves the slot running.
    if (const auto* loaded = std::get_if<Action::RepositoryLoaded>(&*answer)) {
      // Finishing at an earlier answer would tell the slot that the request is over while more of
      // its answers are still to come.
      if (auto started = workers.discovery.finish(loaded->request_id); !started) return std::unexpected(started.error());
    }
    // Moves whichever kind of answer arrived into an Action. `loaded` points into the same answer,
    // so its contents must not be read after this.
    auto action = std::visit([](auto& found) { return Action{std::move(found)}; }, *answer);
    auto flow = execute_effects(app, std::move(action), shell, workers, needs_redraw);
    if (ends(flow)) return flow;
  }
  return Flow::Continue;
}

Outcome drain_configuration(app::App& app, ShellTerminal& shell, Workers& workers, bool& needs_redraw,
                            input::PendingKeys& pending_keys, input::PointerCapture& pointer) {
  while (auto message = workers.config.load_receiver().try_recv()) {
    // Skips the resets below as well, so an outdated load does not disturb a key sequence or a
    // drag.
    if (!workers.config.is_current_load(message->sequence)) continue;
    // Both are reset before the load is applied, so that nothing begun under the old configuration
    // is completed under the new one.
    pending_keys.clear();
    pointer.reset();
    auto flow = execute_effects(app, Action{std::move(message->loaded)}, shell, workers, needs_redraw);
    if (ends(flow)) return flow;
  }
  // Reached once the load channel is empty. Saves have no sequence check: each outcome taken from
  // the channel is applied.
  while (auto saved = workers.config.save_receiver().try_recv()) {
    auto flow = execute_effects(app, Action{std::move(*saved)}, shell, workers, needs_redraw);
    if (ends(flow)) return flow;
  }
  return Flow::Continue;
}

// The sources are emptied one after another. When one ends in a quit or an error, those after it
// are not touched and keep their answers for a later call.
Outcome drain_task_results(app::App& app, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  if (auto flow = drain_slot(workers.history_page, app, shell, workers, needs_redraw); ends(flow)) return flow;
  if (auto flow = drain_slot(workers.commit_details, app, shell, workers, needs_redraw); ends(flow)) return flow;
  if (auto flow = drain_slot(workers.commit_files, app, shell, workers, needs_redraw); ends(flow)) return flow;
  while (auto half = workers.refs_and_stashes.receiver().try_recv()) {
    // The two halves end separately, so the pair is told which one this was, again before the
    // answer is moved away.
    workers.refs_and_stashes.finish(half->half, half->request_id);
    auto flow = execute_effects(app, Action{std::move(*half)}, shell, workers, needs_redraw);
    if (ends(flow)) return flow;
  }
  if (auto flow = drain_slot(workers.remotes, app, shell, workers, needs_redraw); ends(flow)) return flow;
  // The last source needs no test: its flow is the result of the whole drain.
  return drain_slot(workers.path_identity, app, shell, workers, needs_redraw);
}

}  // namespace ovix::shell
