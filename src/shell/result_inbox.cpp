/*
 * Moves the results of background jobs into the application record, on the thread that calls
 * `drain`. Each message goes through the same path: its slot or queue is told first, the message
 * becomes an Action, `apply` hands it to the app, and the effects that come back are either
 * performed at once or kept in `after_frame_`. The caller's `needs_redraw` is shared by all
 * channels, so a frame asked for by one result also delays the reads of later ones. After drawing,
 * the caller must run `start_after_frame`, or held reads wait until a later result forces them
 * out.
 */
#include "shell/result_inbox.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "tasks/result_bell.hpp"

namespace ovix::shell {

namespace {

using app::Action;
using Outcome = std::expected<Flow, platform::IoError>;

// An error is tested first, because an expected that holds an error has no Flow to dereference.
bool ends(const Outcome& flow) { return !flow || *flow == Flow::Quit; }

// Applies every message on `receiver` through `apply`; `before` sees each first and may drop it
// (false) or fail.
template <class Message, class Before, class ToAction, class Apply>
Outcome drain_channel(tasks::Receiver<Message>& receiver, Before&& before, ToAction&& to_action, Apply&& apply) {
  // The channel is asked again after each message, so one that arrives meanwhile is still handled
  // in this drain. An early return leaves the rest in the channel.
  while (auto message = receiver.try_recv()) {
    // `before` must see the message here, while it is whole: `to_action` moves its contents out.
    std::expected<bool, platform::IoError> taken = before(*message);
    if (!taken) return std::unexpected(taken.error());
    if (!*taken) continue;
    auto flow = apply(to_action(std::move(*message)));
    if (ends(flow)) return flow;
  }
  return Flow::Continue;
}

// What may wait for a frame: a redraw and the reads, but not a repository load (the read the user
// waits for), nor a change of the repository, nor anything that hands over the terminal or ends
// the run.
bool waits_for_frame(const app::Effect& effect) {
  using app::Effect;
  // An effect kind missing from this list makes its whole effect list start at once, so a new kind
  // is immediate until it is added here.
  return effect.is<Effect::Redraw>() || effect.is<Effect::PrepareDiff>() || effect.is<Effect::CancelDiff>() ||
         effect.is<Effect::LoadHistoryPage>() || effect.is<Effect::LoadCommitDetails>() ||
         effect.is<Effect::LoadCommitFiles>() || effect.is<Effect::LoadRefs>() || effect.is<Effect::LoadRemotes>() ||
         effect.is<Effect::ReadPathIdentity>() || effect.is<Effect::LoadConfig>();
}

// Turns a slot's `finish` (which may start the parked request) into a drain step's answer.
std::expected<bool, platform::IoError> finished(std::expected<void, platform::IoError> started) {
  // A failure to start the parked request ends the drain before the current answer is applied.
  if (!started) return std::unexpected(started.error());
  return true;
}

// Forwarding keeps a moved message an rvalue, so its payload is moved into the Action where it can
// be.
constexpr auto as_action = [](auto&& payload) { return Action{std::forward<decltype(payload)>(payload)}; };

}  // namespace

int ResultInbox::bell_fd() const { return tasks::result_bell_fd(); }

Outcome ResultInbox::apply(app::App& app, Action action, ShellTerminal& shell, bool& needs_redraw) {
  app::Effects effects = app.apply(std::move(action));
  // A redraw still pending from an earlier result counts too, so a result that asks only for reads
  // waits for that frame as well.
  const bool frame_asked =
      needs_redraw || std::ranges::any_of(effects, [](const app::Effect& e) { return e.is<app::Effect::Redraw>(); });
  // One effect that cannot wait makes the whole list immediate, which keeps its order. For
  // example, a redraw with LoadRefs is held, while a redraw with a repository load is performed
  // now. An empty list passes this test and only confirms the redraw.
  if (frame_asked && std::ranges::all_of(effects, waits_for_frame)) {
    // The frame honours the redraw; the rest starts once it is drawn.
    needs_redraw = true;
    // The flag now carries the redraw; left in the list, it would be performed again after the
    // frame.
    std::erase_if(effects, [](const app::Effect& e) { return e.is<app::Effect::Redraw>(); });
    // A list that held only redraws is empty by now; storing it would make `holds_reads` report
    // reads that do not exist.
    if (!effects.empty()) after_frame_.push_back(std::move(effects));
    return Flow::Continue;
  }
  // The held lists were asked for earlier, so they go first even though their frame is not drawn
  // yet. If one of them ends the run, this action's own effects are not performed.
  if (auto flow = start_after_frame(app, shell, needs_redraw); ends(flow)) return flow;
  return perform_effects(effects, shell, workers_, needs_redraw, &app);
}

Outcome ResultInbox::start_after_frame(app::App& app, ShellTerminal& shell, bool& needs_redraw) {
  // The member is emptied before anything is performed, so `holds_reads` is false from here on and
  // the loop walks a list nobody else can change.
  std::vector<app::Effects> waiting = std::exchange(after_frame_, {});
  for (const app::Effects& effects : waiting) {
    // A quit or an error drops the lists behind it: if the second of three ends the run, the third
    // is not started.
    if (auto flow = perform_effects(effects, shell, workers_, needs_redraw, &app); ends(flow)) return flow;
  }
  return Flow::Continue;
}

Outcome ResultInbox::drain(app::App& app, ShellTerminal& shell, bool& needs_redraw, input::PendingKeys& pending_keys,
                           input::PointerCapture& pointer) {
  // This must precede the first read. Cleared at the end, the bell could lose a result sent to a
  // channel already emptied, and the loop would sleep on it.
  tasks::clear_result_bell();
  Workers& w = workers_;
  const auto slot_answer = [](auto& slot) {
    return [&slot](const auto& result) { return finished(slot.finish(result.request_id)); };
  };
  // Ties one channel to `apply`, so that the calls below differ only in what happens before a
  // message and how it becomes an Action.
  const auto step = [&](auto& receiver, auto&& before, auto&& to_action) {
    return drain_channel(receiver, before, to_action,
                         [&](Action action) { return apply(app, std::move(action), shell, needs_redraw); });
  };

  // What discovery found comes before the load's end and leaves the slot running.
  auto flow = step(
      w.discovery.receiver(),
      [&](const auto& answer) -> std::expected<bool, platform::IoError> {
        if (const auto* loaded = std::get_if<Action::RepositoryLoaded>(&answer)) {
          return finished(w.discovery.finish(loaded->request_id));
        }
        // Other discovery answers are applied without touching the slot, since its job has not
        // ended.
        return true;
      },
      [](auto&& answer) { return std::visit(as_action, std::move(answer)); });
  if (ends(flow)) return flow;
  if (flow = step(w.diff.receiver(), slot_answer(w.diff), as_action); ends(flow)) return flow;
  flow = step(
      w.config.load_receiver(),
      [&](const auto& message) -> std::expected<bool, platform::IoError> {
        // Tested before the input state is cleared, so an outdated load does not cost the user a
        // half-typed sequence.
        if (!w.config.is_current_load(message.sequence)) return false;
        pending_keys.clear();
        pointer.reset();
        return true;
      },
      [](auto&& message) { return Action{std::move(message.loaded)}; });
  if (ends(flow)) return flow;
  const auto always = [](const auto&) -> std::expected<bool, platform::IoError> { return true; };
  if (flow = step(w.config.save_receiver(), always, as_action); ends(flow)) return flow;
  if (flow = step(w.history_page.receiver(), slot_answer(w.history_page), as_action); ends(flow)) return flow;
  if (flow = step(w.commit_details.receiver(), slot_answer(w.commit_details), as_action); ends(flow)) return flow;
  if (flow = step(w.commit_files.receiver(), slot_answer(w.commit_files), as_action); ends(flow)) return flow;
  flow = step(
      w.refs_and_stashes.receiver(),
      [&](const auto& half) -> std::expected<bool, platform::IoError> {
        // Two jobs share this slot, so the half goes along with the id to tell which of them has
        // answered.
        w.refs_and_stashes.finish(half.half, half.request_id);
        return true;
      },
      as_action);
  if (ends(flow)) return flow;
  if (flow = step(w.remotes.receiver(), slot_answer(w.remotes), as_action); ends(flow)) return flow;
  if (flow = step(w.path_identity.receiver(), slot_answer(w.path_identity), as_action); ends(flow)) return flow;
  flow = step(
      w.queues.mutations.receiver(),
      [&](const auto& event) -> std::expected<bool, platform::IoError> {
        // Only a Finished event frees the queue; other events pass on to the app while the change
        // still runs. The result is read here because the event is moved into the Action next.
        if (const auto* done = std::get_if<git::mutation::MutationTaskEvent::Finished>(&event.value)) {
          return finished(w.queues.mutations.finish(done->result));
        }
        return true;
      },
      [](auto&& event) { return Action{Action::MutationFinished{std::move(event)}}; });
  if (ends(flow)) return flow;
  return step(
      w.queues.synchronizations.receiver(),
      [&](const auto& event) -> std::expected<bool, platform::IoError> {
        if (const auto* done = std::get_if<app::SyncTaskEvent::Finished>(&event.value)) {
          return finished(w.queues.synchronizations.finish(done->result));
        }
        return true;
      },
      [](auto&& event) { return Action{Action::SyncFinished{std::move(event)}}; });
}

}  // namespace ovix::shell
