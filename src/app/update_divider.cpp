// The divider between the master pane and the Preview: dragged to a column or stepped by two,
// kept between 12 columns and the body width less 12. A resize the program cannot make goes to
// the surrounding terminal as a pane command.
#include <algorithm>

#include "app/app.hpp"
#include "platform/log.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

namespace log = platform::log;

constexpr std::string_view kTarget = "ovix::app";
constexpr std::uint16_t kMinimumMaster = 12;
constexpr std::uint16_t kStep = 2;

std::string_view mode_name(LayoutMode mode) {
  switch (mode) {
    case LayoutMode::Split: return "Split";
    case LayoutMode::Single: return "Single";
    case LayoutMode::Tiny: return "Tiny";
  }
  return "Tiny";
}

}  // namespace

// Takes a terminal column, not a width. An empty result means the divider did not move, and
// resize_pane relies on that to tell a refused step from a made one.
Effects App::resize_divider_to(std::uint16_t column) {
  clear_key_state();
  const FrameLayout frame = layout();
  if (frame.mode != LayoutMode::Split) {
    log::write(log::Level::Debug, kTarget, "preview divider resize ignored outside wide layout",
               {{"requested_column", column}, {"mode", mode_name(frame.mode)}});
    return {};
  }
  const auto& master = frame.pane(master_pane(focused_route()));
  if (!master) {
    log::write(log::Level::Debug, kTarget, "preview divider resize ignored without master geometry",
               {{"requested_column", column}});
    return {};
  }
  const std::uint16_t maximum = tui::sat_sub(frame.body.width, kMinimumMaster);
  // The upper bound is applied last, so it wins when the body is too narrow for both limits: a
  // body width of 20 gives a maximum of 8, and 8 is the result. With body.x 0 and width 100,
  // column 5 gives 12 and column 95 gives 88.
  const std::uint16_t next = std::min(std::max(tui::sat_sub(column, frame.body.x), kMinimumMaster), maximum);
  log::write(log::Level::Debug, kTarget, "preview divider resize reduced",
             {{"requested_column", column},
              {"workspace_x", frame.body.x},
              {"current_master_width", master->width},
              {"next_master_width", next},
              {"minimum", kMinimumMaster},
              {"maximum", maximum}});
  if (next == master->width) return {};
  view.master_width_override = next;
  // Raised here because apply compares no layouts around a divider drag; for the stepping actions,
  // apply sees the raised value and does not add another.
  ++view.layout_generation;
  return {{Effect::Redraw{}}};
}

Effects App::step_divider(Direction direction) {
  clear_key_state();
  if (direction == Direction::Up || direction == Direction::Down) return {};
  const FrameLayout frame = layout();
  if (frame.mode != LayoutMode::Split) return {};
  const auto& master = frame.pane(master_pane(focused_route()));
  if (!master) return {};
  const std::uint16_t width =
      direction == Direction::Left ? tui::sat_sub(master->width, kStep) : tui::sat_add(master->width, kStep);
  // Back to a column, since resize_divider_to subtracts body.x again: width 40 at body.x 3 stepped
  // right becomes 42, passed as 45.
  return resize_divider_to(tui::sat_add(width, frame.body.x));
}

Effects App::resize_pane(Direction direction) {
  Effects effects = step_divider(direction);
  // Up and Down always end here, as does a step against a limit: Left at width 12 asks for 10, is
  // held at 12 and changes nothing.
  if (effects.empty()) return {{Effect::PaneCommand{effects::PaneCommandKind::Resize, direction}}};
  return effects;
}

}  // namespace ovix::app
