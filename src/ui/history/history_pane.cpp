/*
 * Draws the commit list into its frame and records what the mouse can hit there. A page failure or
 * an empty history replaces the list with a message and ends the drawing early. Otherwise one
 * HistoryList and one ListGeometry drive two passes over the same visible rows: the first builds
 * the text lines, the second lays the cursor band and pushes hit entries. Sharing both keeps the
 * row a click reports equal to the row drawn there.
 */
#include "ui/history/history_pane.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/history_rows.hpp"
#include "app/pane_texts.hpp"
#include "app/path_rows.hpp"
#include "theme/role_style.hpp"
#include "ui/history/history_graph.hpp"
#include "ui/list_view.hpp"
#include "ui/pane.hpp"
#include "ui/row_line.hpp"

namespace ovix::ui::history {

namespace {

using model::path_tree::TreeRow;
using theme::StyleRole;

constexpr std::uint8_t kCommitFileValue = 1;  // commit trees keep files named like folders

// The cursor is a commit plus an optional file row, and both parts must agree. A commit row
// therefore matches only while no file cursor is set, so moving into the tree takes the cursor off
// the commit's own row.
bool is_cursor(const app::HistoryPane& pane, const std::string& commit, const std::optional<TreeRow>& file) {
  if (!pane.selected_commit || *pane.selected_commit != commit) return false;
  if (!file || !pane.file_cursor) return !file && !pane.file_cursor;
  return *file == *pane.file_cursor;
}

// The expanded commit's note after its refs: loading beats the error, which beats an empty list.
std::optional<app::TextPiece> expanded_note(const app::AppSnapshot& snapshot, const std::string& id) {
  const auto& pane = snapshot.view.history_pane;
  if (!pane.expanded_commit || *pane.expanded_commit != id) return std::nullopt;
  if (pane.files_loading) return app::TextPiece{"  loading files\u2026", StyleRole::Muted, {}};
  if (pane.files_failure) return app::TextPiece{"  files unavailable: " + pane.files_failure->message, StyleRole::Error, {}};
  const auto* files = snapshot.commit_files.get();
  // The commit is compared as well, because an empty path list loaded for another commit says
  // nothing about this one.
  if (files != nullptr && files->commit == id && files->paths.empty()) {
    return app::TextPiece{"  no modified files", StyleRole::Muted, {}};
  }
  return std::nullopt;
}

tui::Line commit_line(const app::AppSnapshot& snapshot, const model::history::HistoryEntry& entry,
                      const MatchSet& matches, const theme::Theme& theme) {
  const auto& pane = snapshot.view.history_pane;
  const std::string& id = entry.commit->id;
  std::optional<StyleRole> state;
  if (is_cursor(pane, id, std::nullopt)) {
    // The cursor takes precedence: a row that is also the range anchor or a search match shows
    // RowCursor, not Marked.
    state = StyleRole::RowCursor;
  } else if ((pane.range_anchor && *pane.range_anchor == id) || matches.contains(id)) {
    state = StyleRole::Marked;
  }
  const bool expanded = pane.expanded_commit && *pane.expanded_commit == id;
  app::RowText text = app::commit_row_text(*entry.commit, row_text(entry), expanded);
  if (auto note = expanded_note(snapshot, id)) text.push_back(std::move(*note));
  tui::Line line = row_line(text, theme);
  if (state) {
    const tui::Style over = theme::role_style(theme, *state);
    // The state style is patched onto each span rather than replacing it, so whatever the role
    // leaves unset keeps the span's own look.
    for (auto& span : line.spans) span.style = span.style.patch(over);
  }
  return line;
}

tui::Line file_line(const app::AppSnapshot& snapshot, const HistoryList& list, std::size_t file,
                    const std::string& commit, const theme::Theme& theme) {
  const TreeRow& row = list.files->rows[file];
  tui::Line line = row_line(app::tree_file_row_text(list.files->prefixes[file], row), theme);
  if (is_cursor(snapshot.view.history_pane, commit, row)) {
    // Only the last span, the name, takes the cursor role here; the tree prefix before it keeps
    // its style. This needs at least one span in the line.
    auto& name = line.spans.back();
    name.style = name.style.patch(theme::role_style(theme, StyleRole::RowCursor));
  }
  return line;
}

// The line of item `index` of `list`.
tui::Line render_history_item(const app::AppSnapshot& snapshot, const HistoryList& list, std::size_t index,
                              const MatchSet& matches, const theme::Theme& theme) {
  const auto at = list.position(index);
  const auto& entry = *(*list.entries)[at.entry];
  if (at.file) return file_line(snapshot, list, *at.file, entry.commit->id, theme);
  return commit_line(snapshot, entry, matches, theme);
}

}  // namespace

void render_history_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, HitEntries& hits) {
  const auto& pane = snapshot.view.history_pane;
  const auto& entries = *snapshot.history.entries;
  const tui::Rect inner = render_pane_frame(
      buf, theme, area, app::history_title(entries.size(), snapshot.history.capped, pane.page_loading), border);
  if (inner.is_empty()) return;
  // Checked before the entries, so a failed page hides even commits that are already loaded.
  if (pane.page_failure) {
    draw_message(buf, theme, inner, app::history_page_failure(pane.page_failure->message), true);
    return;
  }
  if (entries.empty()) {
    draw_message(buf, theme, inner, app::history_empty(), false);
    return;
  }

  const app::SearchLineState search{pane.search.query, pane.search.current_match, pane.search.matches.size(),
                                    pane.search.input_active};
  const HistoryList list = history_list(snapshot);
  const auto offsets = snapshot.view.scroll_offsets[app::Pane::History];
  // The geometry counts file rows too, since list.size() includes them, and gives up one row when
  // the search line is shown.
  const ListGeometry geometry = list_geometry(inner, list.size(), offsets.vertical, search.shown());
  // The set holds views of the snapshot's match ids, so it must not outlive the snapshot.
  const MatchSet matches(pane.search.matches.begin(), pane.search.matches.end());

  std::vector<tui::Line> lines;
  lines.reserve(geometry.visible());
  for (std::size_t r = 0; r < geometry.visible(); ++r) {
    // Staying below visible() keeps offset + r inside the list, which position() does not check
    // itself.
    lines.push_back(render_history_item(snapshot, list, geometry.offset + r, matches, theme));
  }
  draw_list_lines(buf, theme, geometry, std::move(lines), offsets.horizontal);

  // This pass follows the text because the band restyles cells already written; drawing the lines
  // afterwards would put the Panel style over it.
  for (std::size_t r = 0; r < geometry.visible(); ++r) {
    const tui::Rect row = geometry.row_rect(r);
    const app::HistoryItem item = list.item(geometry.offset + r);
    if (is_cursor(pane, item.commit, item.file)) lay_cursor_band(buf, theme, row);
    if (item.file) {
      const FileRowKey key{*item.file, kCommitFileValue};
      // Clickable, but not a wheel target: resolve_wheel skips these rows and looks for a wheel
      // target among the other entries under the pointer.
      hits.push_back({HitTarget{HitTarget::CommitRow{key, item.commit}}, row, std::nullopt, true, false, 3});
      continue;
    }
    hits.push_back({HitTarget{HitTarget::Commit{item.commit}}, row, std::nullopt, true, false, 3});
    // The toggle occupies the first two text columns only while the list is not scrolled sideways.
    // Its layer 4 beats the row's 3, so a click in column 0 or 1 toggles, and one in column 2
    // selects the commit entry.
    if (offsets.horizontal == 0) {
      const tui::Rect toggle{row.x, row.y, std::min<std::uint16_t>(row.width, 2), row.height};
      hits.push_back({HitTarget{HitTarget::CommitToggle{item.commit}}, toggle, std::nullopt, true, false, 4});
    }
  }
  draw_list_scrollbar(buf, theme, hits, app::Pane::History, geometry);
  if (search.shown()) draw_search_row(buf, theme, inner, search);
}

}  // namespace ovix::ui::history
