// The Preview's side of a prepared diff: accepting it only when it answers the newest request,
// keeping the hunk cursor and the hunk selection across diffs, and scrolling, paging and stepping
// hunks over rows whose heights depend on wrapping.
#include <algorithm>
#include <numeric>

#include "app/app.hpp"
#include "app/hunk_rows.hpp"
#include "app/preview_geometry.hpp"
#include "diff/render/measure.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

using M = MotionKind;

// Null when any layer is missing, so callers need one check. The pointer is borrowed from the
// presentation and dangles once that is replaced.
const std::vector<diff::DiffRow>* rows_of(const std::optional<PreviewPresentation>& presentation) {
  if (!presentation || !presentation->presentation || !presentation->presentation->rows) return nullptr;
  return presentation->presentation->rows.get();
}

const git::diff::ExactDiff* diff_of(const std::optional<PreviewPresentation>& presentation) {
  if (!presentation || !presentation->diff) return nullptr;
  return &presentation->diff->diff;
}

// Lines of a commit message body; a last line without a line feed counts.
std::size_t body_lines(const std::string& body) {
  if (body.empty()) return 0;
  // "a\nb" has one line feed and an open last line, so 1 + 1 = 2; "a\nb\n" gives 2 + 0 = 2. The
  // empty check above keeps back() defined.
  return static_cast<std::size_t>(std::ranges::count(body, '\n')) + (body.back() == '\n' ? 0 : 1);
}

}  // namespace

// An answer for another worktree, an older request or an earlier repository generation is dropped
// before anything is touched, so loading stays set for the request still under way.
Effects App::diff_prepared(Action::DiffPrepared result) {
  const auto* context = repository.ready();
  if (result.worktree != worktree_path || result.request_id != diff_request_id || context == nullptr ||
      context->generation != result.context_generation) {
    return {};
  }
  auto& preview = view.preview_pane;
  preview.loading = false;
  if (result.outcome) {
    preview.error.reset();
    preview.presentation = std::move(*result.outcome);
    // The measures must belong to this very presentation, since the geometry used for scrolling
    // reads them. They are made before restore_hunk_cursor, which may already ask for a display
    // line.
    if (auto& p = *preview.presentation; p.presentation && (!p.measures || !p.measures->measures(*p.presentation))) {
      p.measures = std::make_shared<const diff::render::MeasureMemo>(*p.presentation);
    }
    restore_hunk_cursor();
  } else {
    // A cancelled preparation was replaced or stopped on purpose: nothing to show.
    if (result.outcome.error().kind.kind() == git::GitFailureKind::Kind::Cancelled) return {};
    preview.presentation.reset();
    preview.error = std::move(result.outcome.error().message);
    // Without rows the cursor has nothing to point at, so it goes together with the presentation.
    preview.hunk_cursor.reset();
  }
  refresh_preview_matches(false);
  return {{Effect::Redraw{}}};
}

// Keeps the cursor when some row of the new diff still carries its hunk id, else moves it to the
// first hunk header. Marked hunks and the visual anchor are then checked against the new diff as
// well.
void App::restore_hunk_cursor() {
  auto& preview = view.preview_pane;
  const auto* rows = rows_of(preview.presentation);
  if (rows == nullptr) {
    preview.hunk_cursor.reset();
    return;
  }
  const auto carries = [&](std::uint64_t id) {
    return std::ranges::any_of(*rows, [id](const diff::DiffRow& row) { return row.hunk == id; });
  };
  if (!preview.hunk_cursor || !carries(*preview.hunk_cursor)) {
    preview.hunk_cursor.reset();
    const auto first = std::ranges::find_if(
        *rows, [](const diff::DiffRow& row) { return row.kind == diff::RowKind::HunkHeader && row.hunk; });
    if (first != rows->end()) preview.hunk_cursor = first->hunk;
  }
  // In whole-file scope the view is scrolled to the cursor's header, as the hunk may lie far below
  // the file's first line. In other scopes the scroll offset is left alone here.
  if (preview.preferences.scope == config::PreviewScope::WholeFile && preview.hunk_cursor) {
    const auto header = std::ranges::find_if(*rows, [&](const diff::DiffRow& row) {
      return row.kind == diff::RowKind::HunkHeader && row.hunk == preview.hunk_cursor;
    });
    if (header != rows->end()) {
      view.scroll_offsets[Pane::Preview].vertical = preview_display_line(static_cast<std::size_t>(header - rows->begin()));
    }
  }
  const auto* diff = diff_of(preview.presentation);
  const auto actionable = [diff](std::uint64_t id) { return diff != nullptr && hunk_is_actionable(*diff, id); };
  // A selected id that no longer names an actionable hunk would stand for nothing in the new diff,
  // so it is dropped; the others stay selected.
  std::erase_if(preview.selected_hunks, [&](std::uint64_t id) { return !actionable(id); });
  // A range cannot be extended without its starting hunk, so losing the anchor ends visual mode
  // and clears the whole selection, even hunks that survived the erase above.
  if (preview.visual_anchor && !actionable(*preview.visual_anchor)) {
    preview.visual = false;
    preview.visual_anchor.reset();
    preview.selected_hunks.clear();
  }
}

// Rebuilds the selection from the anchor to the cursor, replacing the earlier one, so moving back
// towards the anchor shrinks it. If either end is not actionable the selection stays as it was.
void App::extend_hunk_range() {
  auto& preview = view.preview_pane;
  const auto* rows = rows_of(preview.presentation);
  const auto* diff = diff_of(preview.presentation);
  if (!preview.visual_anchor || !preview.hunk_cursor || rows == nullptr || diff == nullptr) return;
  const auto ids = actionable_hunk_ids(*rows, *diff, {});
  const auto anchor = std::ranges::find(ids, *preview.visual_anchor);
  const auto cursor = std::ranges::find(ids, *preview.hunk_cursor);
  if (anchor == ids.end() || cursor == ids.end()) return;
  // The ends are ordered first because the cursor may stand above the anchor, and the + 1 includes
  // the lower end. With ids 4, 7, 9, 12, anchor 9 and cursor 4, this selects 4, 7 and 9.
  preview.selected_hunks = {std::min(anchor, cursor), std::max(anchor, cursor) + 1};
}

// Empty when the pane is not laid out or there are no rows, so a result also promises that rows_of
// is not null. preview_display_line relies on that.
std::optional<PreviewGeometry> App::preview_view_geometry() const {
  const auto& preview = view.preview_pane;
  const auto* rows = rows_of(preview.presentation);
  const auto area = layout().pane(Pane::Preview);
  if (!area || rows == nullptr) return std::nullopt;
  return preview_geometry(*preview.presentation->presentation, tui::sat_sub(area->width, 2), preview_text_rows(),
                          preview.preferences.word_wrap, preview.presentation->measures.get());
}

std::uint16_t App::preview_display_line(std::size_t row) const {
  const auto g = preview_view_geometry();
  if (!g) return tui::clamp_u16(row);
  const std::size_t position = diff::render::view_position(rows_of(view.preview_pane.presentation)->size(), g->cut, row);
  // Without a height table each position takes one line, so the position is the offset.
  if (!g->heights) return tui::clamp_u16(position);
  const auto& heights = *g->heights;
  const auto end = heights.begin() + static_cast<std::ptrdiff_t>(std::min(position, heights.size()));
  // The sum starts as 64-bit so that a long wrapped diff is clamped at the end instead of wrapping
  // round on the way.
  return tui::clamp_u16(std::accumulate(heights.begin(), end, std::uint64_t{0}));
}

// Counts the lines left for diff text once the source's header and the search line are taken off.
// It must agree with what is drawn above the text, or paging would skip or repeat lines. The
// result is at least 1, so a page always moves.
std::uint16_t App::preview_text_rows() const {
  const auto area = layout().pane(Pane::Preview);
  if (!area) return 1;
  const auto& preview = view.preview_pane;
  std::uint64_t header = 0;
  switch (preview.source) {
    case PreviewSource::Changes: break;
    case PreviewSource::History: {
      const auto& pane = view.history_pane;
      if (!pane.selected_commit || !history.commit_by_id(*pane.selected_commit)) break;
      const bool range = pane.range_anchor && *pane.range_anchor != *pane.selected_commit;
      // Until the details of the selected commit itself are loaded, the header is counted at the
      // short height; details of another commit do not count.
      if (range || !pane.details || pane.details->id != *pane.selected_commit) {
        header = 2;
      } else {
        // A body of "a\nb" is two lines, which makes a header of 3 + 2 = 5.
        header = 3 + body_lines(pane.details->body);
      }
      break;
    }
    case PreviewSource::Context: {
      const auto selection = selection_identity(view.context_pane);
      if (!selection) break;
      using S = ContextSelection;
      if (const auto* b = std::get_if<S::Branch>(&selection->value)) {
        if (std::ranges::any_of(branches, [&](const auto& x) { return x.full_name == b->name; })) header = 2;
      } else if (const auto* t = std::get_if<S::Tag>(&selection->value)) {
        if (std::ranges::any_of(tags, [&](const auto& x) { return x.full_name == t->name; })) header = 2;
      } else if (const auto* r = std::get_if<S::Remote>(&selection->value)) {
        for (const auto& remote : remotes.remotes) {
          // One fetch URL and two push URLs give 3 + 1 + 2 = 6.
          if (remote.key == r->name) header = 3 + remote.fetch_urls.size() + remote.push_urls.size();
        }
      } else {
        // What remains is taken to be a stash or a stash file; std::get throws for any other
        // alternative, so a new kind of selection needs its own branch above.
        const auto* key = std::get_if<S::Stash>(&selection->value) != nullptr
                              ? &std::get<S::Stash>(selection->value).key
                              : &std::get<S::StashFile>(selection->value).key;
        if (std::ranges::any_of(stashes, [&](const auto& s) { return s.key == *key; })) header = 2;
      }
      break;
    }
  }
  const std::uint16_t height = area->height;
  // The cap keeps one text line under a long header. At height 10 a 43-line header is cut to 7,
  // leaving 10 - 2 - 7 = 1.
  const std::uint16_t header_cap = height < 4 ? 1 : static_cast<std::uint16_t>(height - 3);
  std::uint16_t rows = tui::sat_sub(tui::sat_sub(height, 2), std::min<std::uint16_t>(tui::clamp_u16(header), header_cap));
  if (preview.search.input_active || !preview.search.query.empty()) rows = tui::sat_sub(rows, 1);
  const auto* diff_rows = rows_of(preview.presentation);
  if (!preview.preferences.word_wrap && diff_rows != nullptr) {
    // Calls preview_geometry directly because preview_view_geometry calls this method and would
    // recurse without end. With unwrapped rows the geometry may give the list a height of its own,
    // which then replaces the count.
    rows = preview_geometry(*preview.presentation->presentation, tui::sat_sub(area->width, 2), rows, false,
                            preview.presentation->measures.get())
               .list_height;
  }
  return std::max<std::uint16_t>(rows, 1);
}

// Moves the scroll offset only; the hunk cursor stays where it is. Downward moves stop at the last
// display line, which may therefore stand at the top of the view.
void App::move_preview(MotionKind motion, std::uint16_t n) {
  const auto g = preview_view_geometry();
  const std::uint64_t total = g ? g->total_lines : 0;
  const std::uint16_t last = total == 0 ? 0 : tui::clamp_u16(total - 1);
  // Multiplied in 64 bits and then clamped: 3000 pages of 40 rows are 120000 lines, which becomes
  // 65535 rather than a small wrapped number.
  const std::uint16_t page = tui::clamp_u16(std::uint64_t{n} * preview_text_rows());
  auto& offset = view.scroll_offsets[Pane::Preview];
  std::uint16_t& v = offset.vertical;
  const bool wrap = view.preview_pane.preferences.word_wrap;
  switch (motion) {
    case M::Up: v = tui::sat_sub(v, n); break;
    case M::Down: v = std::min(last, tui::sat_add(v, n)); break;
    case M::Left:
      // Wrapped rows have nothing to the side, so horizontal moves are ignored while wrapping is
      // on.
      if (!wrap) offset.horizontal = tui::sat_sub(offset.horizontal, n);
      break;
    case M::Right:
      if (!wrap) offset.horizontal = tui::sat_add(offset.horizontal, n);
      break;
    case M::Top:
    case M::ScreenTop: v = 0; break;
    case M::Bottom:
    case M::ScreenBottom: v = last; break;
    case M::ScreenMiddle: v = std::min(last, tui::sat_add(v, preview_text_rows() / 2)); break;
    case M::PageUp: v = tui::sat_sub(v, page); break;
    case M::PageDown: v = std::min(last, tui::sat_add(v, page)); break;
  }
}

// Steps through the hunks of one file and wraps round at its ends. False means there was nothing
// to step to and no state was changed.
bool App::step_hunk(Step step) {
  auto& preview = view.preview_pane;
  const auto* rows = rows_of(preview.presentation);
  if (view.focused_pane != Pane::Preview || rows == nullptr || rows->empty()) return false;
  // The file filter: the file of the row at the top of the view, else the hunk cursor's file.
  const std::uint16_t v = view.scroll_offsets[Pane::Preview].vertical;
  const auto g = preview_view_geometry();
  const std::optional<diff::render::RowCut> cut = g ? g->cut : std::nullopt;
  const std::size_t positions = diff::render::view_size(rows->size(), cut);
  std::size_t top = std::min<std::size_t>(v, positions - 1);
  // Finds the position that covers line v by adding heights until the sum passes it. With heights
  // 1, 3, 2 and v = 3 the sums are 1 and 4, so position 1 is on top. An offset past the end keeps
  // the last position.
  if (g && g->heights) {
    std::uint64_t sum = 0;
    top = positions - 1;
    for (std::size_t i = 0; i < g->heights->size(); ++i) {
      sum += (*g->heights)[i];
      if (sum > v) {
        top = i;
        break;
      }
    }
  }
  // The cut notice belongs to no file.
  const auto top_row = diff::render::row_at(rows->size(), cut, top);
  std::optional<std::uint64_t> file = top_row ? (*rows)[*top_row].file : std::nullopt;
  if (!file && preview.hunk_cursor) {
    const auto carrier = std::ranges::find_if(*rows, [&](const diff::DiffRow& r) { return r.hunk == preview.hunk_cursor; });
    if (carrier != rows->end()) file = carrier->file;
  }
  if (!file) return false;
  const auto hunks = hunk_header_rows(*rows, file);
  if (hunks.empty()) return false;
  const std::size_t m = hunks.size();
  const auto found = std::ranges::find_if(hunks, [&](const HunkHeaderRow& h) { return h.hunk == preview.hunk_cursor; });
  std::size_t chosen = 0;  // 0-based
  // The cursor is in another file or unset: going forward enters at the first hunk, going back at
  // the last.
  if (found == hunks.end()) {
    chosen = step == Step::Next ? 0 : m - 1;
  } else {
    const auto j = static_cast<std::size_t>(found - hunks.begin());
    // Adding m before subtracting keeps the unsigned value from going below zero: with three
    // hunks, back from the first is (0 + 3 - 1) % 3 = 2.
    chosen = step == Step::Next ? (j + 1) % m : (j + m - 1) % m;
  }
  view.scroll_offsets[Pane::Preview].vertical = preview_display_line(hunks[chosen].row);
  preview.hunk_cursor = hunks[chosen].hunk;
  // Must follow the cursor update, because the range is drawn from the anchor to the current
  // cursor.
  if (preview.visual) extend_hunk_range();
  return true;
}

// The first use moves focus to the Preview; with focus already there, it switches between the
// staged and unstaged side. True means one of the two happened.
bool App::open_diff_target() {
  if (view.preview_pane.source != PreviewSource::Changes) return false;
  if (view.focused_pane != Pane::Preview) {
    leave_search_inputs();
    view.focused_pane = Pane::Preview;
    return true;
  }
  const auto& cursor = view.changes_pane.cursor;
  const auto* context = repository.ready();
  if (!cursor || cursor->kind != model::path_tree::RowKind::File || context == nullptr) return false;
  const auto entry = context->status_map.find(cursor->path);
  if (entry == context->status_map.end()) return false;
  const auto& status = entry->second;
  // Switching needs a file with something on both sides: an index code, plus a worktree code or a
  // conflict.
  if (!status.index_code || !(status.worktree_code || status.is_conflicted())) return false;
  view.preview_pane.staged_side = !view.preview_pane.staged_side;
  return true;
}

}  // namespace ovix::app
