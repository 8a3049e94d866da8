/*
 * Turns the effects that an applied action returns into work: a visitor starts loads, queues
 * repository changes, writes to the terminal or raises the redraw flag. List reads that follow a
 * preview in the same list are set aside in `workers.held_lists`, to be released by
 * start_held_lists or by a later list that asks the workers for something. The interactive
 * hand-off feeds its outcome back in through execute_effects, so one list can be performed in the
 * middle of another. Workers, terminal and `needs_redraw` belong to the caller and are shared by
 * reference.
 */
#include "shell/execute_effects.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "shell/terminal_effects.hpp"

namespace ovix::shell {

namespace {

using app::Effect;
using Result = std::expected<Flow, platform::IoError>;

// Success means carry on with the list; a failure keeps its error unchanged.
Result continued(std::expected<void, platform::IoError> done) {
  if (!done) return std::unexpected(done.error());
  return Flow::Continue;
}

// One overload per effect kind and no catch-all, so that a kind nobody performs does not compile.
// Grouped by where the work goes.
struct Perform {
  // May be null: the interactive hand-off alone reads it, and reports an error without one.
  app::App* app;
  ShellTerminal& shell;
  Workers& workers;
  // A reference, so that the const call operators can still raise the caller's flag.
  bool& needs_redraw;

  // The loop.
  Result operator()(const Effect::Redraw&) const {
    needs_redraw = true;
    return Flow::Continue;
  }
  Result operator()(const Effect::Quit&) const { return Flow::Quit; }

  // The load jobs: each kind's single-flight slot, which parks a request while one runs.
  Result operator()(const Effect::DiscoverRepository& e) const { return continued(workers.discovery.submit(e)); }
  Result operator()(const Effect::LoadHistoryPage& e) const { return continued(workers.history_page.submit(e)); }
  Result operator()(const Effect::LoadCommitDetails& e) const { return continued(workers.commit_details.submit(e)); }
  Result operator()(const Effect::LoadCommitFiles& e) const { return continued(workers.commit_files.submit(e)); }
  // This load answers in halves, which drain_task_results reports back one by one.
  Result operator()(const Effect::LoadRefs& e) const { return continued(workers.refs_and_stashes.start(e)); }
  Result operator()(const Effect::LoadRemotes& e) const { return continued(workers.remotes.submit(e)); }
  Result operator()(const Effect::ReadPathIdentity& e) const { return continued(workers.path_identity.submit(e)); }
  // A running diff job's flag is raised and the request parks.
  Result operator()(const Effect::PrepareDiff& e) const { return continued(workers.diff.submit(e)); }
  // Drops the parked request and raises the running flag.
  Result operator()(const Effect::CancelDiff&) const {
    workers.diff.cancel();
    return Flow::Continue;
  }

  // The configuration writer.
  Result operator()(const Effect::LoadConfig& e) const {
    return continued(tasks::spawn_config_job(workers.config, tasks::ConfigJobKind::Reload, e.repository, e.request_id));
  }
  Result operator()(const Effect::PersistTrust& e) const {
    return continued(tasks::spawn_config_job(workers.config, tasks::ConfigJobKind::Trust, e.repository, e.request_id));
  }
  Result operator()(const Effect::SavePreviewPreferences& e) const {
    return continued(workers.config.save_preview_preferences(e.preferences));
  }

  // The repository-change and synchronisation queues.
  Result operator()(const Effect::RunMutation& e) const {
    return continued(workers.queues.mutations.enqueue(e.request));
  }
  Result operator()(const Effect::StartSync& e) const {
    return continued(workers.queues.synchronizations.enqueue(e.request));
  }
  Result operator()(const Effect::CancelFetch& e) const {
    workers.queues.synchronizations.cancel(e.repository, e.operation_id);
    return Flow::Continue;
  }
  // Git gets the terminal; its outcome then takes the road of a background synchronisation's.
  Result operator()(const Effect::InteractiveSync& e) const {
    auto outcome = hand_terminal_to_git(e.request, shell, workers.queues);
    if (!outcome) return std::unexpected(outcome.error());
    if (app == nullptr) return std::unexpected(platform::IoError::other("interactive handoff without an application"));
    app::SyncTaskEvent finished{app::SyncTaskEvent::Finished{std::move(*outcome)}};
    // The effects of SyncFinished are performed here, before the rest of the outer list. A quit or
    // an error among them becomes this effect's own result and so ends the outer list too.
    auto flow = execute_effects(*app, app::Action{app::Action::SyncFinished{std::move(finished)}}, shell, workers,
                                needs_redraw);
    // Raised whether or not the nested effects asked for a redraw, since Git had the screen in
    // between.
    if (flow && *flow == Flow::Continue) needs_redraw = true;
    return flow;
  }

  // The terminal.
  Result operator()(const Effect::ApplyTerminalSettings& e) const {
    return continued(apply_terminal_settings(e, shell, needs_redraw));
  }
  Result operator()(const Effect::PaneCommand& e) const { return continued(send_pane_command(e, shell)); }
  Result operator()(const Effect::CopyToClipboard& e) const { return continued(copy_to_clipboard(e, shell)); }
  // The last argument is false for a suspend the application asks for and true for a stop from
  // outside, as in stop_and_continue.
  Result operator()(const Effect::Suspend&) const { return continued(suspend(shell, needs_redraw, false)); }
};

// The kinds that can be held back behind a preview. submit_held needs a branch for each: a kind
// added here alone would be held and then dropped without an error.
bool reads_list(const Effect& effect) {
  return effect.is<Effect::LoadHistoryPage>() || effect.is<Effect::LoadRefs>() || effect.is<Effect::LoadRemotes>();
}

// Effects that ask the load or diff workers for something: the held reads go before them.
bool asks_workers(const Effect& effect) {
  // Mutations, synchronisations, configuration and terminal work are not named, so a list made up
  // of those leaves the held reads waiting.
  return reads_list(effect) || effect.is<Effect::PrepareDiff>() || effect.is<Effect::CancelDiff>() ||
         effect.is<Effect::DiscoverRepository>() || effect.is<Effect::LoadCommitDetails>() ||
         effect.is<Effect::LoadCommitFiles>() || effect.is<Effect::ReadPathIdentity>();
}

std::expected<void, platform::IoError> submit_held(Workers& workers) {
  // Taken out before the first submit, so that the held list is empty from here on and no read is
  // submitted twice.
  const app::Effects held = std::exchange(workers.held_lists.effects, {});
  for (const auto& effect : held) {
    std::expected<void, platform::IoError> done;
    if (const auto* page = std::get_if<Effect::LoadHistoryPage>(&effect.value)) done = workers.history_page.submit(*page);
    if (const auto* refs = std::get_if<Effect::LoadRefs>(&effect.value)) done = workers.refs_and_stashes.start(*refs);
    if (const auto* remotes = std::get_if<Effect::LoadRemotes>(&effect.value)) done = workers.remotes.submit(*remotes);
    if (!done) return done;
  }
  return {};
}

}  // namespace

// Walks the list front to back. With nothing held before, the list LoadRefs, PrepareDiff,
// LoadRemotes, Redraw starts the refs, submits the diff, holds the remotes and raises the redraw
// flag.
Result perform_effects(const app::Effects& effects, ShellTerminal& shell, Workers& workers, bool& needs_redraw,
                       app::App* app) {
  // Reads held by an earlier list go out before this list's own requests, which keeps the order in
  // which they were made.
  if (!workers.held_lists.effects.empty() && std::ranges::any_of(effects, asks_workers)) {
    if (auto started = submit_held(workers); !started) return std::unexpected(started.error());
  }
  const Perform perform{app, shell, workers, needs_redraw};
  bool after_preview = false;
  for (const auto& effect : effects) {
    if (after_preview && reads_list(effect)) {
      // The first read held sets the deadline and later ones join it without moving it: with reads
      // held at 0 ms and 1 ms, both are due at 250 ms.
      if (workers.held_lists.effects.empty()) {
        workers.held_lists.until = std::chrono::steady_clock::now() + kListsWaitForPreview;
      }
      workers.held_lists.effects.push_back(effect);
      continue;
    }
    // Stays true for the rest of this call. Reads ahead of the preview in the list have already
    // been performed by then.
    after_preview = after_preview || effect.is<Effect::PrepareDiff>();
    auto flow = std::visit(perform, effect.value);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  return Flow::Continue;
}

std::expected<void, platform::IoError> start_held_lists(Workers& workers,
                                                        std::optional<std::chrono::steady_clock::time_point> now) {
  if (workers.held_lists.effects.empty()) return {};
  // Waiting takes both a running diff job and a deadline still ahead. At 100 ms with the job
  // running the reads stay held; at 250 ms, or as soon as the slot is idle, they start.
  if (now && workers.diff.slot().running() && *now < workers.held_lists.until) return {};
  return submit_held(workers);
}

Result stop_and_continue(ShellTerminal& shell, bool& needs_redraw) {
  return continued(suspend(shell, needs_redraw, true));
}

Result execute_effects(app::App& app, app::Action action, ShellTerminal& shell, Workers& workers, bool& needs_redraw) {
  // Held as a separate list, because an interactive hand-off applies another action to the same
  // `app` while this one is still being walked.
  app::Effects effects = app.apply(std::move(action));
  return perform_effects(effects, shell, workers, needs_redraw, &app);
}

}  // namespace ovix::shell
