/*
 * Draws the tabs and registers a hit entry over each one drawn. The layout decides which tabs
 * exist and where, and the header width alone decides how long the labels are, so all tabs use the
 * same form. Names, tab numbers and click targets are all derived from the numeric value of the
 * route.
 */
#include "ui/route_tabs.hpp"

#include <array>
#include <string_view>

#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "ui/frame_inputs.hpp"

namespace ovix::ui {

namespace {

// Indexed by the route's value, so the order must match the Route enum.
constexpr std::array<std::string_view, app::kRouteCount> kNames{"Changes", "History", "Branches",
                                                                "Tags",    "Remotes", "Stashes"};

// "1 Changes" from 80 columns, "Changes" from 68, "Ch" from 40, else "1".
std::string route_label(app::Route route, std::uint16_t header_width) {
  const auto index = static_cast<std::size_t>(route);
  const std::string_view name = kNames[index];
  if (header_width >= 80) return std::to_string(index + 1) + " " + std::string(name);
  if (header_width >= 68) return std::string(name);
  if (header_width >= 40) return std::string(name.substr(0, 2));
  return std::to_string(index + 1);
}

}  // namespace

void render_route_tabs(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                       const app::FrameLayout& layout, HitEntries& hits) {
  const app::Route active = shown_route(snapshot);
  for (std::uint8_t i = 0; i < app::kRouteCount; ++i) {
    const auto route = static_cast<app::Route>(i);
    const auto& rect = layout.tab(route);
    // A tab without a rectangle is neither drawn nor clickable.
    if (!rect) continue;
    tui::Paragraph p;
    p.lines.push_back(tui::Line::raw(" " + route_label(route, layout.header.width) + " "));
    p.style = theme::role_style(theme, route == active ? theme::StyleRole::TabActive : theme::StyleRole::Tab);
    p.render(*rect, buf);
    // The first two routes lead to panes of their own. The others are tabs of the Context, whose
    // values start at 0, hence the minus 2: index 2 gives tab 0 and index 5 gives tab 3.
    HitTarget target = route == app::Route::Changes ? HitTarget{HitTarget::Tab{app::Pane::Changes}}
                       : route == app::Route::History
                           ? HitTarget{HitTarget::Tab{app::Pane::History}}
                           : HitTarget{HitTarget::ContextTabArea{static_cast<app::ContextTab>(i - 2)}};
    hits.push_back({std::move(target), *rect, std::nullopt, true, false, 2});
  }
}

}  // namespace ovix::ui
