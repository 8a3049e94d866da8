// The command palette: opening it for a pane (a key, or a right click on the pane), moving in its
// list, running a command as if its action had been typed, and keeping every other key away from
// the panes while it is open.
#include <algorithm>

#include "app/app.hpp"

namespace ovix::app {

namespace {

void close_palette(ViewState& view) {
  view.palette_open = false;
  view.palette_selected = 0;
}

}  // namespace

void App::toggle_palette() {
  clear_key_state();
  view.palette_open = true;
  view.palette_pane = view.focused_pane;
  view.palette_selected = 0;
}

Effects App::pane_commands_action(Action::OpenPaneCommands action) {
  const auto request_before = preview_plan();
  focus_pane(action.pane);
  // Only a byte that names a tab switches it; any other keeps the current tab, like "no tab".
  if (action.tab < kContextTabCount) view.context_pane.tab = static_cast<ContextTab>(action.tab);
  view.palette_pane = action.pane;
  view.palette_selected = 0;
  view.palette_open = true;
  clear_key_state();
  Effects effects{{Effect::Redraw{}}};
  if (!preview_plan_eq(request_before, preview_plan())) request_preview(effects);
  return effects;
}

Effects App::run_command(std::uint8_t command) {
  const CommandList entries = palette_entries(view.palette_pane, view.context_pane.tab);
  const auto id = static_cast<PaletteCommand>(command);
  if (!view.palette_open || std::ranges::find(entries, id) == entries.end()) return {};
  close_palette(view);
  Effects effects = apply(palette_row_action(id));
  if (std::ranges::none_of(effects, [](const Effect& e) { return e.is<Effect::Redraw>(); })) {
    push_effect(effects, {Effect::Redraw{}});
  }
  return effects;
}

Effects App::palette_action(const Action& action) {
  const std::size_t n = palette_entries(view.palette_pane, view.context_pane.tab).size();
  const std::size_t last = n == 0 ? 0 : n - 1;
  auto& selected = view.palette_selected;
  if (const auto* motion = std::get_if<Action::Motion>(&action.value)) {
    switch (motion->kind) {
      case MotionKind::Up:
      case MotionKind::Left:
      case MotionKind::PageUp: selected = selected == 0 ? 0 : selected - 1; break;
      case MotionKind::Down:
      case MotionKind::Right:
      case MotionKind::PageDown: selected = std::min(selected + 1, last); break;
      case MotionKind::Top:
      case MotionKind::ScreenTop: selected = 0; break;
      case MotionKind::Bottom:
      case MotionKind::ScreenBottom: selected = last; break;
      case MotionKind::ScreenMiddle: selected = n / 2; break;
    }
    return {{Effect::Redraw{}}};
  }
  if (action.tag() == tag_of<Action::Activate>) {
    if (selected >= n) return {};
    const auto entries = palette_entries(view.palette_pane, view.context_pane.tab);
    return apply(Action{Action::RunCommand{static_cast<std::uint8_t>(entries[selected])}});
  }
  // TogglePalette, Escape and Quit only close it.
  close_palette(view);
  return {{Effect::Redraw{}}};
}

}  // namespace ovix::app
