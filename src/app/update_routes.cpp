// Routes, panes and focus; the count prefix, the pending g and the tick that expires them; the
// Context tabs.
#include "app/app.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

// Routes other than Changes and History fall to the default and share the Context source, so a new
// route that is not a Context tab needs its own case here.
PreviewSource source_of(Route route) {
  switch (route) {
    case Route::Changes: return PreviewSource::Changes;
    case Route::History: return PreviewSource::History;
    default: return PreviewSource::Context;
  }
}

// Reads the focused pane's flag alone. That is enough because go_to_route, focus_pane and
// navigate_pane close open search lines when they move the focus.
bool editing_search(const ViewState& view) {
  switch (view.focused_pane) {
    case Pane::Changes: return view.changes_pane.search.input_active;
    case Pane::Preview: return view.preview_pane.search.input_active;
    case Pane::History: return view.history_pane.search.input_active;
    case Pane::Context: return view.context_pane.search.input_active;
  }
  return false;
}

// A finished result on the status row is cleared by Escape before Escape may quit.
bool slot_free(const auto& slot) {
  using Slot = std::remove_cvref_t<decltype(slot)>;
  return std::holds_alternative<typename Slot::Idle>(slot.value);
}

}  // namespace

// The count and the pending g share one idle counter, so the three are reset together and a new
// key does not inherit ticks from an old one.
void App::clear_key_state() {
  view.count_prefix = {};
  view.pending_g = false;
  view.idle_ticks = 0;
}

// Drops the input flags but keeps queries and matches, so search_step still works after the line
// is closed.
void App::leave_search_inputs() {
  view.changes_pane.search.input_active = false;
  view.preview_pane.search.input_active = false;
  view.history_pane.search.input_active = false;
  view.context_pane.search.input_active = false;
  if (view.push_picker) view.push_picker->filter_editing = false;
}

bool App::go_to_route(Route route) {
  const Pane pane = master_pane(route);
  const bool changed = focused_route() != route || view.focused_pane != pane;
  if (changed) leave_search_inputs();
  if (pane == Pane::Context) {
    // Context routes start at value 2 and run in tab order: route 2 gives tab 0, route 3 gives tab
    // 1. Reordering either enumeration breaks this cast.
    const auto tab = static_cast<ContextTab>(static_cast<std::uint8_t>(route) - 2);
    if (view.context_pane.tab != tab) {
      // The tab has to change before the reset, because refresh_context_matches searches the rows
      // of the tab it finds here.
      view.context_pane.tab = tab;
      reset_context_tab();
    }
  }
  view.focused_pane = pane;
  view.preview_pane.source = source_of(route);
  return changed;
}

bool App::cycle_route(bool backward) {
  clear_key_state();
  const auto current = static_cast<std::uint8_t>(focused_route());
  // Adding kRouteCount - 1 steps back without going below zero: from route 0 it gives kRouteCount
  // - 1, the last route.
  const auto next = backward ? (current + kRouteCount - 1) % kRouteCount : (current + 1) % kRouteCount;
  return go_to_route(static_cast<Route>(next));
}

bool App::focus_pane(Pane pane) {
  switch (pane) {
    case Pane::Changes: return go_to_route(Route::Changes);
    case Pane::History: return go_to_route(Route::History);
    // Context returns to the tab it last showed, since the pane keeps its tab while another pane
    // has focus.
    case Pane::Context: return go_to_route(context_route(view.context_pane.tab));
    case Pane::Preview: break;
  }
  if (view.focused_pane == Pane::Preview) return false;
  leave_search_inputs();
  // The source is settled while the master pane still has focus, so the Preview shows what that
  // pane was driving.
  view.preview_pane.source = source_of(focused_route());
  view.focused_pane = Pane::Preview;
  return true;
}

// The query is cleared before the matches are recomputed from it, and the selection is revalidated
// before the view scrolls to it. Whether the search line is open stays as it was.
void App::reset_context_tab() {
  view.scroll_offsets[Pane::Context].vertical = 0;
  view.context_pane.search.query.clear();
  refresh_context_matches();
  revalidate_context_selection();
  keep_cursor_visible();
}

// Wraps both ways: Previous from tab 0 gives kContextTabCount - 1. Focus is not touched, unlike in
// go_to_route.
void App::cycle_context_tab(Step step) {
  const auto tab = static_cast<std::uint8_t>(view.context_pane.tab);
  view.context_pane.tab = static_cast<ContextTab>(step == Step::Next ? (tab + 1) % kContextTabCount
                                                                     : (tab + kContextTabCount - 1) % kContextTabCount);
  reset_context_tab();
  view.preview_pane.source = PreviewSource::Context;
}

Effects App::navigate_pane(Direction direction) {
  clear_key_state();
  const bool preview = view.focused_pane == Pane::Preview;
  if (direction == Direction::Up || direction == Direction::Down ||
      (direction == Direction::Right && preview) || (direction == Direction::Left && !preview)) {
    // Leaving the row of master pane and Preview: the surrounding terminal may take it.
    return {{Effect::PaneCommand{effects::PaneCommandKind::Navigate, direction}}};
  }
  if (direction == Direction::Right) {
    leave_search_inputs();
    view.preview_pane.source = source_of(focused_route());
    view.focused_pane = Pane::Preview;
  } else {
    // Left arrives here from the Preview alone, so going to the current route hands focus back to
    // its master pane.
    go_to_route(focused_route());
  }
  return {{Effect::Redraw{}}};
}

bool App::handle_digit(std::uint8_t digit) {
  if (digit > 9) return false;
  // An open push picker hides the panes behind it, so its filter alone decides whether the digit
  // is text or a count.
  if (view.push_picker ? view.push_picker->filter_editing : editing_search(view)) return false;
  // The product is formed in 64 bits and clamped: 1 then 2 gives 10 + 2 = 12, while 7000 followed
  // by another digit would be 70000 and stops at 65535.
  const std::uint16_t base = view.count_prefix.present ? tui::clamp_u16(std::uint64_t{view.count_prefix.value} * 10) : 0;
  view.count_prefix = {true, tui::sat_add(base, digit)};
  // Each digit restarts the wait, so a count of several digits is not cut short by tick.
  view.idle_ticks = 0;
  view.pending_g = false;
  return true;
}

// A count left alone for three ticks becomes a jump to that route. The result is true just for
// such a jump, not when a count or a pending g merely expires.
bool App::tick() {
  if (view.count_prefix.present) {
    if (view.idle_ticks < 255) ++view.idle_ticks;
    if (view.idle_ticks < 3) return false;
    // Copied first, because clear_key_state wipes the prefix.
    const std::uint16_t count = view.count_prefix.value;
    clear_key_state();
    // Counts are one-based: 1 is route 0. Zero and counts above kRouteCount are dropped without a
    // message.
    if (count < 1 || count > kRouteCount) return false;
    go_to_route(static_cast<Route>(count - 1));
    return true;
  }
  if (view.pending_g) {
    if (view.idle_ticks < 255) ++view.idle_ticks;
    // A pending g waits ten ticks, against three for a count.
    if (view.idle_ticks >= 10) clear_key_state();
  }
  return false;
}

bool App::escape_quits() const {
  if (view.name_prompt || view.remote_picker || view.push_picker || view.confirmation || view.composer ||
      view.palette_open) {
    return false;
  }
  if (!slot_free(mutation) || !slot_free(sync)) return false;
  // A message on the status row answers the last key; Escape takes it away before it may quit.
  if (view.status || view.quit_refusal) return false;
  if (view.count_prefix.present || view.pending_g) return false;
  // Here the focused pane alone decides: an open line, a kept query, marked rows or a range anchor
  // must be cleared first, while those of other panes do not hold Escape back.
  switch (view.focused_pane) {
    case Pane::Preview:
      return false;
    case Pane::Changes: {
      const auto& pane = view.changes_pane;
      return !pane.search.input_active && pane.search.query.empty() && pane.selection.selected.empty() &&
             !pane.selection.visual;
    }
    case Pane::History: {
      const auto& pane = view.history_pane;
      return !pane.search.input_active && pane.search.query.empty() && !pane.range_anchor;
    }
    case Pane::Context:
      return !view.context_pane.search.input_active && view.context_pane.search.query.empty();
  }
  return false;
}

Effects App::context_pane_action(ContextCommand command) {
  // The numeric order of the commands matters: 0 to 3 name a tab directly, 4 and 5 step to a
  // neighbouring tab, and 6 upwards act on the selected item.
  const auto payload = static_cast<std::uint8_t>(command);
  if (mutation.is_busy() || sync.is_busy() || view.confirmation || view.name_prompt || view.composer) return {};
  if (payload >= 4 && view.focused_pane != Pane::Context) return {};
  if (payload >= 6) return context_item_command(command);

  // Taken before the tab, focus and source change, so the comparison at the end can tell whether
  // the Preview needs new content.
  const auto request_before = preview_plan();
  if (payload < 4) {
    view.context_pane.tab = static_cast<ContextTab>(payload);
    // Within Context the search line stays open across a tab change, although reset_context_tab
    // empties its query.
    if (view.focused_pane != Pane::Context) leave_search_inputs();
    view.focused_pane = Pane::Context;
    reset_context_tab();
    view.preview_pane.source = PreviewSource::Context;
  } else {
    cycle_context_tab(command == ContextCommand::NextTab ? Step::Next : Step::Previous);
  }

  Effects effects{{Effect::Redraw{}}};
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  return effects;
}

}  // namespace ovix::app
