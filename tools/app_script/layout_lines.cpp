#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/action_words.hpp"
#include "app/context_summary.hpp"
#include "app/natural_width.hpp"
#include "app/palette_command.hpp"
#include "app_script/app_script.hpp"

namespace ovix::app_script {

namespace {

using app::Pane;

template <typename Match>
app::SearchLineState search_line(const app::PaneSearch<Match>& search) {
  return {search.query, search.current_match, search.matches.size(), search.input_active};
}

std::string rect_text(const std::optional<tui::Rect>& rect) {
  if (!rect) return "none";
  return fmt::format("{},{},{},{}", rect->x, rect->y, rect->width, rect->height);
}

constexpr std::array<std::string_view, 3> kModes = {"split", "single", "tiny"};
constexpr std::array<std::string_view, app::kRouteCount> kRoutes = {"changes", "history", "branches",
                                                                    "tags",    "remotes", "stashes"};

std::string command_list(const app::CommandList& list) {
  std::vector<std::string> names;
  for (const auto id : list) names.push_back(fmt::format("{}:{}", static_cast<int>(id), app::command_info(id).name));
  return fmt::format("[{}]", fmt::join(names, ", "));
}

}  // namespace

LayoutReport layout_of(const app::App& app) {
  const auto& view = app.view;
  const auto* context = app.repository.ready();
  const std::vector<model::path_tree::TreeRow> tree_rows =
      context ? context->tree_rows(view.changes_pane.collapsed) : std::vector<model::path_tree::TreeRow>{};

  app::NaturalWidthInputs width;
  width.route = app.focused_route();
  width.terminal_height = view.terminal_height;
  width.refresh_running = app.repository_loading;
  width.repository = &app.repository;
  width.changes = {tree_rows, &view.changes_pane.collapsed, search_line(view.changes_pane.search)};
  const auto& history = view.history_pane;
  width.history.entries = app.history.entries.get();
  width.history.capped = app.history.capped;
  width.history.page_loading = history.page_loading;
  if (history.page_failure) width.history.page_failure = history.page_failure->message;
  if (history.expanded_commit) width.history.expanded_commit = *history.expanded_commit;
  width.history.commit_files = app.commit_files.get();
  width.history.search = search_line(history.search);
  const auto& pane = view.context_pane;
  width.context.branches = app.branches;
  width.context.tags = app.tags;
  width.context.remotes = &app.remotes;
  width.context.stashes = app.stashes;
  width.context.expanded_stashes = &pane.expanded_stashes;
  if (pane.refs_failure) width.context.refs_failure = pane.refs_failure->message;
  if (pane.remotes_failure) width.context.remotes_failure = pane.remotes_failure->message;
  if (pane.stashes_failure) width.context.stashes_failure = pane.stashes_failure->message;
  width.context.search = search_line(pane.search);

  app::LayoutInputs inputs;
  inputs.route = width.route;
  inputs.changes_header_lines = width.changes.search.shown() ? 1 : 0;
  inputs.history_header_lines = width.history.search.shown() ? 1 : 0;
  inputs.context_header_lines = app::context_header_lines(app.repository);
  inputs.context_search_lines = width.context.search.shown() ? 1 : 0;
  inputs.natural_master_width = app::natural_master_width(width);
  inputs.split_override = view.master_width_override;
  inputs.preview_focused = view.focused_pane == Pane::Preview;
  return {app::split_pane_rects(view.terminal_width, view.terminal_height, inputs), inputs.natural_master_width};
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
  const Pane shown = pane.value_or(app.view.focused_pane);
  const auto tab = app.view.context_pane.tab;
  git::repository::OperationActions allowed;
  if (const auto* context = app.repository.ready(); context && context->operation()) {
    allowed = context->operation()->actions;
  }
  return {"footer=" + command_list(app::footer_commands(shown, tab, allowed, app.sync)),
          "palette=" +
              command_list(app::available_commands(shown, tab, app::trust_pending(app.config), allowed, app.sync))};
}

}  // namespace ovix::app_script
