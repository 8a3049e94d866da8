// The search line of every pane and the push filter: typing, erasing, closing and stepping
// through matches, and each pane's recomputation of its matches.
#include <algorithm>

#include "app/app.hpp"
#include "app/search_matches.hpp"
#include "app/typed_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::app {

namespace {

using A = Action;

// The position of the current selection among the matches, else the first match.
template <typename Match>
void settle_current(PaneSearch<Match>& search, const std::optional<Match>& selected) {
  // Afterwards current_match is set exactly when there are matches, which lets callers dereference
  // it after testing either one.
  search.current_match.reset();
  if (search.matches.empty()) return;
  // A missing selection is treated like one that is not found, so both fall to index 0. With
  // matches a, c, f, a selection of c gives 1, and b gives 0, the first match rather than the
  // nearest.
  const auto found = selected ? std::ranges::find(search.matches, *selected) : search.matches.end();
  search.current_match = found == search.matches.end() ? 0 : static_cast<std::size_t>(found - search.matches.begin());
}

}  // namespace

bool App::search_action(const Action& action) {
  auto& picker = view.push_picker;
  auto& changes = view.changes_pane.search;
  auto& preview = view.preview_pane.search;
  auto& history_search = view.history_pane.search;
  auto& context = view.context_pane.search;
  // Changes the line being edited (the push filter first, then the panes in a fixed order, not by
  // focus) and recomputes what it finds; false when no line is being edited.
  auto edit = [&](auto&& change) {
    if (picker && picker->filter_editing) {
      // The text changes before the refresh reads it. In the pane branches the true argument also
      // makes the cursor or scroll position follow the new match.
      change(picker->filter);
      picker->refilter();
    } else if (changes.input_active) {
      change(changes.query);
      refresh_changes_matches(true);
    } else if (preview.input_active) {
      change(preview.query);
      refresh_preview_matches(true);
    } else if (history_search.input_active) {
      change(history_search.query);
      refresh_history_matches(true);
    } else if (context.input_active) {
      change(context.query);
      refresh_context_matches(true);
    } else {
      return false;
    }
    return true;
  };
  switch (action.tag()) {
    case tag_of<A::SearchOpen>:
      // A count typed just before would otherwise let tick jump to another route in the middle of
      // typing.
      clear_key_state();
      // While the picker is open, opening a search means its filter, whichever pane has focus.
      if (picker) {
        picker->filter_editing = true;
      } else {
        switch (view.focused_pane) {
          case Pane::Changes: changes.input_active = true; break;
          case Pane::Preview: preview.input_active = true; break;
          case Pane::History: history_search.input_active = true; break;
          case Pane::Context: context.input_active = true; break;
        }
      }
      return true;
    case tag_of<A::SearchChar>: {
      const std::uint32_t c = std::get<A::SearchChar>(action.value).character;
      // A character that is not typeable is refused before any line is touched, and the result is
      // false.
      return typeable(c) && edit([c](std::string& text) { platform::append_utf8(text, c); });
    }
    // Reports true even when the line is already empty, because edit tells whether a line is open,
    // not whether its text changed.
    case tag_of<A::SearchBackspace>: return edit(pop_character);
    case tag_of<A::SearchSubmit>:
      // Submitting just closes the line. The query and its matches remain for SearchStep, and the
      // cursor already moved while typing.
      if (changes.input_active || preview.input_active || history_search.input_active || context.input_active) {
        leave_search_inputs();
        return true;
      }
      if (!picker || !picker->filter_editing) return false;
      picker->filter_editing = false;
      return true;
    case tag_of<A::SearchStep>: {
      const Step step = std::get<A::SearchStep>(action.value).step;
      if (!picker) return search_step(step);
      const std::size_t n = picker->visible.size();
      // Without this check Next would divide by zero and Previous would select an index that does
      // not exist.
      if (n == 0) return false;
      // Wraps at both ends. Zero is handled apart because subtracting 1 from an unsigned 0 would
      // give a huge index.
      picker->selected = step == Step::Next ? (picker->selected + 1) % n
                         : picker->selected == 0 ? n - 1
                                                 : picker->selected - 1;
      return true;
    }
    default:
      return false;
  }
}

bool App::search_step(Step step) {
  // Needs n above zero, which each case ensures by leaving on empty matches. With n = 5, Next from
  // 4 gives 0 and Previous from 0 gives (0 + 4) % 5 = 4. With no current match, Next starts at the
  // first and Previous at the last.
  auto next_index = [step](std::optional<std::size_t> current, std::size_t n) -> std::size_t {
    if (!current) return step == Step::Next ? 0 : n - 1;
    return step == Step::Next ? (*current + 1) % n : (*current + n - 1) % n;
  };
  switch (view.focused_pane) {
    case Pane::Changes: {
      auto& search = view.changes_pane.search;
      if (search.matches.empty()) return false;
      search.current_match = next_index(search.current_match, search.matches.size());
      view.changes_pane.cursor = search.matches[*search.current_match];
      changes_offset();
      // The range is extended after the cursor has moved, so a visual selection grows to the
      // match.
      if (view.changes_pane.selection.visual) extend_changes_range();
      return true;
    }
    case Pane::Preview: {
      auto& search = view.preview_pane.search;
      if (search.matches.empty()) return false;
      search.current_match = next_index(search.current_match, search.matches.size());
      // The Preview has no cursor to move here, so the match is turned into a display line and
      // scrolled to. The hunk cursor stays where it was.
      view.scroll_offsets[Pane::Preview].vertical = preview_display_line(search.matches[*search.current_match]);
      return true;
    }
    case Pane::History: {
      auto& search = view.history_pane.search;
      if (search.matches.empty()) return false;
      search.current_match = next_index(search.current_match, search.matches.size());
      view.history_pane.selected_commit = search.matches[*search.current_match];
      // The step selects a commit as a whole. A file cursor kept from the earlier commit would
      // still take precedence in selection_clipboard_text.
      view.history_pane.file_cursor.reset();
      view.preview_pane.source = PreviewSource::History;
      history_offset();
      return true;
    }
    case Pane::Context: {
      auto& search = view.context_pane.search;
      if (search.matches.empty()) return false;
      search.current_match = next_index(search.current_match, search.matches.size());
      select_context_item(search.matches[*search.current_match]);
      keep_cursor_visible();
      return true;
    }
  }
  return false;
}

void App::refresh_changes_matches(bool move_cursor) {
  auto& pane = view.changes_pane;
  pane.search.matches.clear();
  // Without a ready repository the matches stay empty instead of keeping rows from before. The
  // memo is refreshed first because its tree rows are what gets searched.
  if (repository.ready() != nullptr) {
    refresh_memo();
    pane.search.matches = changes_search_matches(repository_memo->tree_rows, pane.search.query);
  }
  // Settles on the cursor's row if it still matches, so typing more letters does not move a cursor
  // that is already on a match.
  settle_current(pane.search, pane.cursor);
  if (!move_cursor || pane.search.matches.empty()) return;
  pane.cursor = pane.search.matches[*pane.search.current_match];
  changes_offset();
}

// Starts again at the first match each time, since there is no selected row for settle_current to
// hold on to.
void App::refresh_preview_matches(bool scroll) {
  auto& search = view.preview_pane.search;
  const auto& presentation = view.preview_pane.presentation;
  search.matches.clear();
  // Each level may be absent while no preview has been prepared, and the matches then stay empty.
  if (presentation && presentation->presentation && presentation->presentation->rows) {
    search.matches = preview_search_matches(*presentation->presentation->rows, search.query);
  }
  search.current_match.reset();
  if (search.matches.empty()) return;
  search.current_match = 0;
  if (scroll) view.scroll_offsets[Pane::Preview].vertical = preview_display_line(search.matches.front());
}

// Returns whether anything matched. Without select, the matches and the current index are renewed
// but the selected commit, its file cursor and the preview source are left alone.
bool App::refresh_history_matches(bool select) {
  auto& pane = view.history_pane;
  pane.search.matches = history_search_matches(history, pane.search.query);
  settle_current(pane.search, pane.selected_commit);
  if (!pane.search.current_match) return false;
  if (select) {
    pane.selected_commit = pane.search.matches[*pane.search.current_match];
    pane.file_cursor.reset();
    view.preview_pane.source = PreviewSource::History;
    history_offset();
  }
  return true;
}

bool App::refresh_context_matches(bool select) {
  auto& pane = view.context_pane;
  pane.search.matches =
      context_search_rows(pane.tab, branches, tags, remotes.remotes, stashes, pane.search.query);
  // The identity stands for the selected item of the current tab, so the search resumes from that
  // item when it is among the matches.
  settle_current(pane.search, selection_identity(pane));
  if (!pane.search.current_match) return false;
  if (select) {
    // Reached with at least one match, as an empty result has already returned false.
    select_context_item(pane.search.matches[*pane.search.current_match]);
    keep_cursor_visible();
  }
  return true;
}

}  // namespace ovix::app
