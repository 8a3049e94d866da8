/*
 * Draws the dialogs for picking a fetch remote or a push destination, and registers their rows and
 * buttons as click targets. Each returns at once unless its picker is set in the snapshot;
 * otherwise it draws the frame, pushes the modal entry, splits the inside into fixed rows around a
 * flexible list, and then draws the list and the button pair. The list is scrolled from the
 * selected index through first_visible_row, so no scroll position is kept between frames. A hit
 * entry carries the remote key or full ref of its row, never the shortened text on screen.
 */
#include "ui/choosers.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "git/ref_name.hpp"
#include "theme/role_style.hpp"
#include "tui/layout.hpp"
#include "tui/paragraph.hpp"
#include "ui/command_palette.hpp"
#include "ui/dialog_frame.hpp"
#include "ui/hint.hpp"

namespace ovix::ui {

namespace {

using theme::StyleRole;
using tui::Constraint;

// Removed from a push destination that has no cached name, so that "refs/heads/topic" shows as
// "topic".
constexpr std::string_view kHeadsPrefix = "refs/heads/";

void push_modal(HitEntries& hits, tui::Rect area) { push_modal_entry(hits, area, 11); }

void push_button(HitEntries& hits, tui::Rect rect, ButtonId id) { push_button_entry(hits, rect, id, 12); }

// Splits `text` at newlines into paragraph lines: "a\nb" gives two. An empty text still gives one
// empty line, and a trailing newline adds one at the end.
void text_block(tui::Buffer& buf, tui::Rect area, std::string text, tui::Style style, std::optional<tui::Wrap> wrap) {
  tui::Paragraph p;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    p.lines.push_back(tui::Line::raw(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  p.style = style;
  p.wrap = wrap;
  p.render(area, buf);
}

// The rectangle of list row `row`; a row at the last cell has no height.
tui::Rect row_rect(tui::Rect list, std::size_t row) {
  // The sum is taken in size_t and then clamped, so a large row number cannot wrap round to the
  // top of the screen.
  const std::uint16_t y = tui::clamp_u16(std::size_t{list.y} + row);
  return {list.x, y, std::min<std::uint16_t>(list.width, tui::kMaxCell - list.x),
          static_cast<std::uint16_t>(y == tui::kMaxCell ? 0 : 1)};
}

// Describes HEAD for the push dialog: a branch as its name and the first seven characters of its
// commit id, an unborn branch by name alone. A context that is not ready, or any other state of
// HEAD, gives "unavailable".
std::string source_text(const app::AppSnapshot& snapshot) {
  const auto* context = snapshot.context.ready();
  if (context == nullptr) return "unavailable";
  const auto& head = context->head().value;
  if (const auto* branch = std::get_if<git::repository::HeadState::Branch>(&head)) {
    return fmt::format("{} @ {}", git::shown_ref_name(branch->name), branch->id.substr(0, 7));
  }
  if (const auto* unborn = std::get_if<git::repository::HeadState::Unborn>(&head)) {
    return fmt::format("{} (unborn)", git::shown_ref_name(unborn->name));
  }
  return "unavailable";
}

}  // namespace

void render_remote_chooser(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                           tui::Rect area, HitEntries& hits) {
  const auto& picker = snapshot.view.remote_picker;
  if (!picker) return;
  const std::size_t n = picker->names.size();
  // Grows with the list until 16 names: 3 remotes ask for 8 rows, 15 for 20, and 16 or more for
  // 21, after which the list scrolls.
  const auto height = static_cast<std::uint16_t>(n < 16 ? n + 5 : 21);
  const tui::Rect inner = render_dialog_frame(buf, theme, dialog_rect(area, 72, height), " Choose remote to fetch ",
                                              StyleRole::FocusBorder);
  // The modal entry spans the whole `area`, not just the dialog's rectangle, and is pushed before
  // the entries of the rows and buttons.
  push_modal(hits, area);
  const auto [note, list, buttons] = tui::split(
      inner, tui::Direction::Vertical, {Constraint::length(2), Constraint::min(1), Constraint::length(1)});
  text_block(buf, note, "No unique remote was implied. Select one explicitly.",
             theme::role_style(theme, StyleRole::Muted), tui::Wrap{true});
  // Scrolled like the push chooser, so that the selection is always on screen.
  const std::size_t first = first_visible_row(n, std::max<std::size_t>(list.height, 1), picker->selected);
  // `i - first` is the line on screen, so a list without height draws no row and pushes no row
  // entry.
  for (std::size_t i = first; i < n && i - first < list.height; ++i) {
    const std::string& candidate = picker->names[i];
    // The picker holds remote keys, while the user should see the remote's name. A key with no
    // entry in the snapshot is shown as it is.
    const auto entry = std::find_if(snapshot.remotes.begin(), snapshot.remotes.end(),
                                    [&](const git::remote::RemoteEntry& e) { return e.key == candidate; });
    const std::string& shown = entry != snapshot.remotes.end() ? entry->name : candidate;
    const bool selected = i == picker->selected;
    const tui::Rect rect = row_rect(list, i - first);
    text_block(buf, rect, fmt::format("{} {}", selected ? "\u25b6" : " ", git::shown_ref_name(shown)),
               theme::role_style(theme, selected ? StyleRole::ListCursor : StyleRole::Text), std::nullopt);
    // The entry carries the key rather than the shown name, because the key is what the picker and
    // the remotes are matched by.
    hits.push_back({HitTarget{HitTarget::RemoteChoice{candidate}}, rect, std::nullopt, true, false, 12});
  }
  const auto [left, right] = render_button_pair(buf, theme, buttons, {"Enter", "Select"}, {"Esc", "Cancel"});
  push_button(hits, left, ButtonId::RemoteSelect);
  push_button(hits, right, ButtonId::DialogCancel);
}

void render_push_chooser(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, HitEntries& hits) {
  const auto& picker = snapshot.view.push_picker;
  if (!picker) return;
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  const tui::Rect inner =
      render_dialog_frame(buf, theme, dialog_rect(area, 78, 22), " Choose push destination ", StyleRole::FocusBorder);
  push_modal(hits, area);
  const auto [source, filter, list, buttons] =
      tui::split(inner, tui::Direction::Vertical,
                 {Constraint::length(2), Constraint::length(1), Constraint::min(1), Constraint::length(3)});
  text_block(buf, source,
             fmt::format("Source: {}\nChoose a cached destination; other branches are one-off pushes.",
                         source_text(snapshot)),
             role(StyleRole::Muted), std::nullopt);
  // One line serves three states: a filter being typed, with a block as its cursor; a filter in
  // force, with the keys for moving; and no filter, with the general key help.
  if (picker->filter_editing) {
    text_block(buf, filter, fmt::format("/{}\u2588", picker->filter), role(StyleRole::ListCursor), std::nullopt);
  } else if (!picker->filter.empty()) {
    text_block(buf, filter, fmt::format("/{} \u00b7 n/N Next/previous", picker->filter), role(StyleRole::Muted),
               std::nullopt);
  } else {
    text_block(buf, filter, "/ Filter \u00b7 n/N Next/previous \u00b7 Enter Push \u00b7 Esc Cancel",
               role(StyleRole::Muted), std::nullopt);
  }

  // These are the rows left after filtering, and `selected` is an index into them, not into the
  // unfiltered destinations.
  const auto& rows = picker->visible;
  if (rows.empty()) {
    text_block(buf, list, "No destinations match the filter.", role(StyleRole::Warning), std::nullopt);
  } else {
    const std::size_t first = first_visible_row(rows.size(), list.height, picker->selected);
    for (std::size_t i = first; i < rows.size() && i - first < list.height; ++i) {
      const auto& d = rows[i];
      // Both the remote and the full ref must match, since two remotes can hold a branch of the
      // same name.
      const auto cached = std::find_if(
          snapshot.remote_tracking_refs.begin(), snapshot.remote_tracking_refs.end(),
          [&](const git::remote::RemoteBranch& r) { return r.remote == d.remote && r.remote_ref == d.destination_ref; });
      const bool is_cached = cached != snapshot.remote_tracking_refs.end();
      const bool upstream =
          snapshot.upstream && snapshot.upstream->remote == d.remote && snapshot.upstream->merge_ref == d.destination_ref;
      // A cached destination shows the name stored with its tracking ref. Otherwise only the heads
      // prefix is dropped, and a ref outside refs/heads/ is shown whole. The view points into `d`
      // or the snapshot, which both outlive its use.
      std::string_view branch = d.destination_ref;
      if (is_cached) {
        branch = cached->name;
      } else if (branch.starts_with(kHeadsPrefix)) {
        branch.remove_prefix(kHeadsPrefix.size());
      }
      const bool selected = i == picker->selected;
      const tui::Rect rect = row_rect(list, i - first);
      // The label tests upstream before cached, so a destination that is both reads as upstream.
      // An uncached refs/heads/topic on remote origin that is not the upstream reads "origin/topic
      // [new]".
      text_block(buf, rect,
                 fmt::format("{} {}  [{}]", selected ? "\u25b6" : " ",
                             git::shown_ref_name(d.remote + "/" + std::string(branch)),
                             upstream ? "upstream" : (is_cached ? "cached" : "new")),
                 role(selected ? StyleRole::ListCursor : StyleRole::Text), std::nullopt);
      // Carries the full destination ref, because the shown branch may have lost its prefix and
      // would no longer name one exact ref.
      hits.push_back({HitTarget{HitTarget::PushTarget{d.remote, d.destination_ref}}, rect, std::nullopt, true, false, 12});
    }
  }
  // The layout reserves three rows here, but the buttons, and so their click areas, use only the
  // first. A layout squeezed to nothing keeps a height of 0.
  const tui::Rect button_row{buttons.x, buttons.y, buttons.width, std::min<std::uint16_t>(buttons.height, 1)};
  const auto [left, right] = render_button_pair(buf, theme, button_row, {"Enter", "Push"}, {"Esc", "Cancel"});
  push_button(hits, left, ButtonId::PushSelect);
  push_button(hits, right, ButtonId::PushCancel);
}

}  // namespace ovix::ui
