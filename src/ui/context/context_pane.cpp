/*
 * Draws the Context pane from one snapshot and records what can be clicked in it. The frame comes
 * first, then the summary at the top, and the list gets the rows that remain. A load failure, or a
 * load in progress with no rows yet, puts a message in the list's place and ends the drawing.
 * Otherwise the row count fixes the geometry, the geometry picks the window of rows to build, and
 * those same rows give the drawn lines, the cursor band and the hit entries, so text and clicks
 * stay in step.
 */
#include "ui/context/context_pane.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/context_summary.hpp"
#include "app/pane_texts.hpp"
#include "theme/role_style.hpp"
#include "tui/paragraph.hpp"
#include "tui/saturating.hpp"
#include "ui/context/context_rows.hpp"
#include "ui/frame_inputs.hpp"
#include "ui/list_view.hpp"
#include "ui/pane.hpp"
#include "ui/row_line.hpp"

namespace ovix::ui::context {

namespace {

using app::ContextSelection;
using app::ContextTab;
using theme::StyleRole;

// The summary lines: the memo's lines of the repository state, then the upstream line when Ready.
std::vector<tui::Line> summary_lines(const app::AppSnapshot& snapshot, const theme::Theme& theme) {
  const auto memo = repository_memo(snapshot);
  std::vector<tui::Line> lines;
  lines.reserve(memo->context_lines.size() + 1);
  for (const auto& text : memo->context_lines) lines.push_back(row_line(text, theme));
  if (snapshot.context.ready() != nullptr) lines.push_back(row_line(app::upstream_line(snapshot.upstream), theme));
  return lines;
}

// Branches and tags share the refs failure. The Stashes case leaves the switch so that the final
// return serves it. The result refers into `pane` and must not outlive it.
const std::optional<git::LoadFailure>& tab_failure(const app::ContextPane& pane) {
  switch (pane.tab) {
    case ContextTab::Branches:
    case ContextTab::Tags: return pane.refs_failure;
    case ContextTab::Remotes: return pane.remotes_failure;
    case ContextTab::Stashes: break;
  }
  return pane.stashes_failure;
}

bool tab_loading(const app::ContextPane& pane) {
  switch (pane.tab) {
    case ContextTab::Branches:
    case ContextTab::Tags: return pane.refs_loading;
    case ContextTab::Remotes: return pane.remotes_loading;
    case ContextTab::Stashes: break;
  }
  return pane.stashes_loading;
}

// The last branch takes the stash files. A new kind of selection would fall into it too, and
// compiles there only if it has a `row` and a `key`.
HitTarget target_of(const ContextSelection& key) {
  return std::visit(
      [](const auto& k) -> HitTarget {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, ContextSelection::Branch>) {
          return {HitTarget::Branch{k.name}};
        } else if constexpr (std::is_same_v<T, ContextSelection::Tag>) {
          return {HitTarget::Tag{k.name}};
        } else if constexpr (std::is_same_v<T, ContextSelection::Remote>) {
          return {HitTarget::Remote{k.name}};
        } else if constexpr (std::is_same_v<T, ContextSelection::Stash>) {
          return {HitTarget::Stash{k.key}};
        } else {
          return {HitTarget::StashRow{FileRowKey{k.row, 0}, k.key}};  // stash trees keep no folder-named files
        }
      },
      key.value);
}

}  // namespace

void render_context_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, HitEntries& hits) {
  const app::ContextPane& pane = snapshot.view.context_pane;
  const tui::Rect inner = render_pane_frame(buf, theme, area, app::context_title(pane.tab), border);
  if (inner.is_empty()) return;
  const app::SearchLineState search{pane.search.query, pane.search.current_match, pane.search.matches.size(),
                                    pane.search.input_active};
  const auto offsets = snapshot.view.scroll_offsets[app::Pane::Context];

  // The summary takes its lines but leaves the list at least one row.
  std::vector<tui::Line> summary = summary_lines(snapshot, theme);
  // With 10 inner rows and 3 summary lines the summary takes 3 and the list 7; with 3 rows and 5
  // lines it takes min(5, 2) = 2 and the list 1.
  const std::uint16_t summary_rows =
      std::min<std::uint16_t>(tui::clamp_u16(summary.size()), tui::sat_sub(inner.height, 1));
  {
    tui::Paragraph p;
    p.lines = std::move(summary);
    p.style = theme::role_style(theme, StyleRole::Muted);
    // The same offset moves the list, so both scroll sideways together.
    p.scroll_x = offsets.horizontal;
    p.render({inner.x, inner.y, inner.width, summary_rows}, buf);
  }
  const tui::Rect list_area{inner.x, tui::sat_add(inner.y, summary_rows), inner.width,
                            static_cast<std::uint16_t>(inner.height - summary_rows)};
  // A failure takes precedence over rows the snapshot may still hold.
  if (const auto& failure = tab_failure(pane)) {
    draw_message(buf, theme, list_area, app::context_list_failure(failure->message), true);
    return;
  }

  const MatchSet matches(pane.search.matches.begin(), pane.search.matches.end());
  // The other tabs never read the trees, so an empty vector does for them.
  const StashTrees trees = snapshot.view.context_pane.tab == app::ContextTab::Stashes ? stash_trees(snapshot)
                                                                                     : StashTrees();
  const std::size_t row_count = tab_row_count(snapshot, trees);
  // A reload while rows are present keeps showing them instead of the message.
  if (row_count == 0 && tab_loading(pane)) {
    draw_message(buf, theme, list_area, app::context_list_loading(), false);
    return;
  }

  const ListGeometry geometry = list_geometry(list_area, row_count, offsets.vertical, search.shown());
  // Only the rows on screen are built.
  const std::vector<ContextListRow> rows = tab_rows(snapshot, theme, matches, geometry.offset, geometry.visible(), &trees);
  std::vector<tui::Line> lines;
  lines.reserve(geometry.visible());
  // Indexing by the visible count relies on tab_rows returning that many rows, so the count and
  // the rows must come from the same snapshot and trees.
  for (std::size_t r = 0; r < geometry.visible(); ++r) lines.push_back(rows[r].line);
  draw_list_lines(buf, theme, geometry, std::move(lines), offsets.horizontal);

  const auto selected = app::App::selection_identity(pane);
  for (std::size_t r = 0; r < geometry.visible(); ++r) {
    const ContextListRow& row = rows[r];
    const tui::Rect rect = geometry.row_rect(r);
    // Laid after the lines are drawn, since it restyles cells that already hold the row.
    if (selected && *selected == row.key) lay_cursor_band(buf, theme, rect);
    hits.push_back({target_of(row.key), rect, std::nullopt, true, false, 3});
    if (row.toggle) {
      // The toggle covers the first three cells, or the whole row when it is narrower, one layer
      // above the row's own entry.
      const tui::Rect toggle{rect.x, rect.y, std::min<std::uint16_t>(rect.width, 3), rect.height};
      hits.push_back({HitTarget{HitTarget::StashToggle{*row.toggle}}, toggle, std::nullopt, true, false, 4});
    }
  }
  draw_list_scrollbar(buf, theme, hits, app::Pane::Context, geometry);
  if (search.shown()) draw_search_row(buf, theme, list_area, search);
}

}  // namespace ovix::ui::context
