#include "shell/event_loop.hpp"

#include <optional>
#include <variant>

#include "platform/fault_hook.hpp"
#include "platform/log.hpp"
#include "shell/execute_effects.hpp"
#include "shell/present_frame.hpp"
#include "shell/result_inbox.hpp"

namespace ovix::shell {

namespace {

namespace log = platform::log;
using app::Action;
using Outcome = std::expected<Flow, platform::IoError>;
constexpr std::string_view kTarget = "ovix::shell";

template <typename Duration>
std::int64_t whole(Clock::duration elapsed) {
  return static_cast<std::int64_t>(std::chrono::duration_cast<Duration>(elapsed).count());
}

bool search_input_active(const app::ViewState& view) {
  if (view.push_picker) return view.push_picker->filter_editing;
  switch (view.focused_pane) {
    case app::Pane::Changes:
      return view.changes_pane.search.input_active;
    case app::Pane::Preview:
      return view.preview_pane.search.input_active;
    case app::Pane::History:
      return view.history_pane.search.input_active;
    case app::Pane::Context:
      return view.context_pane.search.input_active;
  }
  return false;
}

// Step 1 of a turn: one frame, its status texts, and after the first frame the first refresh.
Outcome draw(LoopState& loop, app::App& app, ShellTerminal& shell, Workers& workers) {
  auto t0 = Clock::now();
  std::optional<PresentedFrame> presented;
  {
    auto snapshot = app.snapshot();
    auto frame = present_frame(shell, snapshot);
    if (!frame) return std::unexpected(frame.error());
    presented = std::move(*frame);
  }
  auto now = Clock::now();
  log::write(log::Level::Trace, kTarget, "frame rendered", {{"elapsed_us", whole<std::chrono::microseconds>(now - t0)}});
  if (loop.first_frame) {
    log::write(log::Level::Debug, kTarget, "first frame rendered",
               {{"elapsed_ms", whole<std::chrono::milliseconds>(now - loop.started)}});
  }
  loop.hits = std::move(presented->hits);
  loop.needs_redraw = false;
  for (auto& text : presented->status_texts) {
    auto flow = execute_effects(app, Action{Action::SetStatus{std::move(text)}}, shell, workers, loop.needs_redraw);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  if (loop.first_frame) {
    platform::fault_after_first_frame();
    // No Git command runs before the first frame is on the screen: this starts discovery.
    auto flow = execute_effects(app, Action{Action::Refresh{}}, shell, workers, loop.needs_redraw);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  loop.first_frame = false;
  return Flow::Continue;
}

// Step 5: one terminal event as at most one action.
std::optional<Action> event_action(const terminal::Event& event, LoopState& loop, const app::App& app) {
  if (const auto* key = std::get_if<tui::Key>(&event)) {
    auto context = input_context(app);
    return input::map_key_event(*key, context, loop.pending_keys);
  }
  if (const auto* mouse = std::get_if<terminal::MouseEvent>(&event)) {
    return input::resolve_mouse_event(*mouse, app.view.layout_generation, loop.hits, app.view.focused_pane,
                                      loop.pointer);
  }
  if (const auto* resize = std::get_if<terminal::ResizeEvent>(&event)) {
    // The record lays out only what a frame can hold.
    auto size = tui::bounded_frame_size({resize->width, resize->height});
    return Action{Action::Resize{size.width, size.height}};
  }
  // Focus changes are ignored, and so are pastes: pasted text never runs commands.
  return std::nullopt;
}

// One turn; Quit or an error ends the loop.
Outcome turn(LoopState& loop, app::App& app, ShellTerminal& shell, Workers& workers, ResultInbox& inbox,
             terminal::Input& input) {
  if (loop.needs_redraw) {
    auto flow = draw(loop, app, shell, workers);
    if (!flow || *flow == Flow::Quit) return flow;
  }
  // The reads that results asked for beside the frame just drawn.
  if (auto flow = inbox.start_after_frame(app, shell, loop.needs_redraw); !flow || *flow == Flow::Quit) return flow;
  // Step 2: every result that came in, applied.
  if (auto flow = inbox.drain(app, shell, loop.needs_redraw, loop.pending_keys, loop.pointer);
      !flow || *flow == Flow::Quit) {
    return flow;
  }
  // Reads that wait for a frame come before the held lists.
  if (!inbox.holds_reads()) {
    if (auto started = start_held_lists(workers, Clock::now()); !started) return std::unexpected(started.error());
  }
  if (loop.needs_redraw) return Flow::Continue;

  auto now = Clock::now();
  if (now >= loop.tick_deadline) {
    if (!loop.pending_keys.keys.empty()) loop.pending_keys.tick();
    auto flow = execute_effects(app, Action{Action::Tick{}}, shell, workers, loop.needs_redraw);
    loop.tick_deadline = now + kTickInterval;
    return flow;
  }
  auto timeout = std::chrono::ceil<std::chrono::milliseconds>(loop.tick_deadline - now);
  auto waited = input.wait_for_input(timeout, inbox.bell_fd());
  if (!waited) return std::unexpected(waited.error());
  if (!*waited) return Flow::Continue;
  if (std::holds_alternative<terminal::StopRequested>(**waited)) return stop_and_continue(shell, loop.needs_redraw);
  // A frame reads the terminal's size when it is drawn, so one drawn between a size change and its
  // event may have used a size the record never heard of: a resize always redraws, even back to
  // the size the record already has.
  if (std::holds_alternative<terminal::ResizeEvent>(**waited)) loop.needs_redraw = true;
  auto action = event_action(**waited, loop, app);
  if (!action) return Flow::Continue;
  // A key or a click may move to a route whose list is held: it is read from now on.
  if (!std::holds_alternative<Action::Resize>(action->value)) {
    if (auto started = start_held_lists(workers, std::nullopt); !started) return std::unexpected(started.error());
  }
  return execute_effects(app, std::move(*action), shell, workers, loop.needs_redraw);
}

}  // namespace

LoopState initial_loop_state(const app::App& app, Clock::time_point started) {
  LoopState loop;
  loop.tick_deadline = Clock::now() + kTickInterval;
  loop.hits.generation = app.view.layout_generation;
  loop.started = started;
  return loop;
}

input::InputContext input_context(const app::App& app) {
  const auto& view = app.view;
  input::InputContext context;
  context.bindings = app.config.settings.bindings;
  if (view.composer) context.composer = view.composer->insert ? input::ComposerMode::Insert : input::ComposerMode::Normal;
  context.search_input_active = search_input_active(view);
  context.confirmation_open = view.confirmation.has_value();
  context.prompt_open = view.name_prompt.has_value();
  context.palette_open = view.palette_open;
  return context;
}

std::expected<void, platform::IoError> run_event_loop(LoopState& loop, app::App& app, ShellTerminal& shell,
                                                      Workers& workers, terminal::Input& input) {
  ResultInbox inbox(workers);
  for (;;) {
    auto flow = turn(loop, app, shell, workers, inbox, input);
    if (!flow) return std::unexpected(flow.error());
    if (*flow == Flow::Quit) return {};
  }
}

}  // namespace ovix::shell
