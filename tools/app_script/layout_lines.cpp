/*
 * Prints what the app has computed for the screen as name=value lines, so that a script can
 * compare it. One half lists the layout: rectangles, visible rows and the natural width. The other
 * lists the commands of the footer and the palette, worked out on a snapshot that may be altered
 * to put another pane in focus. The app is taken by const reference.
 */
#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/frame_commands.hpp"
#include "app/palette_command.hpp"
#include "app_script/action_words.hpp"
#include "app_script/app_script.hpp"

namespace ovix::app_script {

namespace {

using app::Pane;

std::string rect_text(const std::optional<tui::Rect>& rect) {
  // A missing rectangle prints none, which differs from one of zero size, printed for example as
  // 4,2,0,0.
  if (!rect) return "none";
  return fmt::format("{},{},{},{}", rect->x, rect->y, rect->width, rect->height);
}

// Indexed by the numeric value of layout.mode, so the order must follow that enum.
constexpr std::array<std::string_view, 3> kModes = {"split", "single", "tiny"};
constexpr std::array<std::string_view, app::kRouteCount> kRoutes = {"changes", "history", "branches",
                                                                    "tags",    "remotes", "stashes"};

std::string command_list(const app::CommandList& list) {
  std::vector<std::string> names;
  // Number and name together, in the order of the list, so a change of order shows up too.
  for (const auto id : list) names.push_back(fmt::format("{}:{}", static_cast<int>(id), app::command_info(id).name));
  return fmt::format("[{}]", fmt::join(names, ", "));
}

}  // namespace

LayoutReport layout_of(const app::App& app) {
  return {app.layout(), app.layout_inputs().natural_master_width};
}

std::vector<std::string> layout_lines(const app::App& app) {
  const auto report = layout_of(app);
  const auto& layout = report.layout;
  std::vector<std::string> out;
  out.push_back("mode=" + std::string(kModes[static_cast<std::size_t>(layout.mode)]));
  out.push_back("header=" + rect_text(layout.header));
  out.push_back("body=" + rect_text(layout.body));
  out.push_back("status=" + rect_text(layout.status));
  out.push_back("footer=" + rect_text(layout.footer));
  for (std::size_t i = 0; i < app::kPaneCount; ++i) {
    out.push_back(fmt::format("pane.{}={}", app::words::kPane[i], rect_text(layout.panes[i])));
  }
  // kRoutes and layout.tabs share the index i and must agree in order.
  for (std::size_t i = 0; i < app::kRouteCount; ++i) {
    out.push_back(fmt::format("tab.{}={}", kRoutes[i], rect_text(layout.tabs[i])));
  }
  out.push_back(fmt::format("visible.changes={}", layout.changes_visible_rows));
  out.push_back(fmt::format("visible.history={}", layout.history_visible_rows));
  out.push_back(fmt::format("visible.context={}", layout.context_visible_rows));
  out.push_back(fmt::format("natural_width={}", report.natural_width));
  return out;
}

std::vector<std::string> command_lines(const app::App& app, std::optional<Pane> pane) {
  // The lists a frame draws, for the pane asked for: its footer as if it were focused, its
  // palette as if opened there.
  app::AppSnapshot snapshot = app.snapshot();
  if (pane) {
    // These writes go to the local snapshot and leave the app's focus alone.
    snapshot.view.focused_pane = *pane;
    snapshot.view.palette_pane = *pane;
  } else {
    // Without a pane the palette is listed for the one in focus.
    snapshot.view.palette_pane = snapshot.view.focused_pane;
  }
  return {"footer=" + command_list(app::footer_commands(snapshot)),
          "palette=" + command_list(app::palette_commands(snapshot))};
}

}  // namespace ovix::app_script
