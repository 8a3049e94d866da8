/*
 * Draws the two dialogs that take typed text: the commit or amend editor and the one-line prompt
 * for a branch or stash name. Each returns at once when its state is absent from the snapshot, and
 * pushes a modal entry over the whole area before drawing its contents. The editor picks one of
 * three layouts by inside height and gives up the summary, the help line and the inactive field as
 * room runs out. Both only display the snapshot's text, cursor and errors; nothing is edited here.
 */
#include "ui/commit_editor.hpp"

#include <array>
#include <fmt/format.h>

#include "theme/role_style.hpp"
#include "tui/layout.hpp"
#include "tui/paragraph.hpp"
#include "ui/dialog_frame.hpp"
#include "ui/hint.hpp"
#include "ui/text_field.hpp"

namespace ovix::ui {

namespace {

using theme::StyleRole;
using git::status::ChangeCode;

// Draws `line` without wrapping, so a text that is too long never runs on to a second row.
void one_line(tui::Buffer& buf, tui::Rect area, tui::Line line, tui::Style style, tui::Alignment alignment) {
  tui::Paragraph p;
  p.lines.push_back(std::move(line));
  p.style = style;
  p.alignment = alignment;
  p.render(area, buf);
}

// Builds the centred tally above the fields, with the numbers in the heading style and the words
// between them unstyled.
tui::Line summary_line(const git::status::StagedChanges& staged, const theme::Theme& theme) {
  // Indexed by the value of ChangeCode, which must therefore begin with added, modified, deleted
  // and renamed in that order. A change with a later code counts only in the total, so 5 staged
  // files can show four counts that add up to 4.
  std::array<std::size_t, 4> counts{};
  for (const auto& change : staged.changes) {
    const auto code = static_cast<std::size_t>(change.code);
    if (code < counts.size()) counts[code] += 1;
  }
  const tui::Style heading = theme::role_style(theme, StyleRole::Heading);
  const std::size_t n = staged.changes.size();
  return tui::Line{{{std::to_string(n), heading},
                    {fmt::format(" staged {} \u00b7 Added ", n == 1 ? "file" : "files"), {}},
                    {std::to_string(counts[0]), heading},
                    {" \u00b7 Modified ", {}},
                    {std::to_string(counts[1]), heading},
                    {" \u00b7 Deleted ", {}},
                    {std::to_string(counts[2]), heading},
                    {" \u00b7 Renamed ", {}},
                    {std::to_string(counts[3]), heading}},
                   {}};
}

// The cursor's row and column are passed for both fields; `active` is what marks the one being
// edited.
TextFieldView field_view(const app::composer::TextField& field, bool active, std::string title, tui::Rect area) {
  return TextFieldView{field.lines, field.row, field.column, active, std::move(title), area};
}

// " NORMAL " or " INSERT " as a badge and the keys of that mode, over the row `area`.
void composer_mode_line(tui::Buffer& buf, bool insert, const theme::Theme& theme, tui::Rect area) {
  tui::Line line =
      insert ? tui::Line{{{" INSERT ", theme::role_style(theme, StyleRole::ModeInsert)},
                          {" Ctrl-Enter commit \u00b7 Tab/Shift-Tab fields \u00b7 Esc normal", {}}},
                         {}}
             : tui::Line{{{" NORMAL ", theme::role_style(theme, StyleRole::ModeNormal)},
                          {" Enter commit \u00b7 Tab/Shift-Tab fields", {}}},
                         {}};
  one_line(buf, area, std::move(line), theme::role_style(theme, StyleRole::StatusBar), tui::Alignment::Left);
}

}  // namespace

void render_commit_editor(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                          tui::Rect area, HitEntries& hits) {
  const auto& editor = snapshot.view.composer;
  if (!editor) return;
  tui::Buffer& buf = frame.buffer();
  const tui::Rect rect = dialog_rect(area, 92, 26);
  // Amending has its own title and the Warning role, which sets it apart from an ordinary commit.
  const tui::Rect inner =
      editor->amend ? render_dialog_frame(buf, theme, rect, " Amend HEAD ", StyleRole::Warning)
                    : render_dialog_frame(buf, theme, rect, " Commit staged changes ", StyleRole::FocusBorder);
  // Pushed before the size check, so the area has its modal entry even when there is no room to
  // draw inside the frame.
  push_modal_entry(hits, area, 12);
  if (inner.width == 0 || inner.height == 0) return;

  using tui::Constraint;
  // The title and the body are treated as the only two fields: whenever the title is not active,
  // the body is.
  const bool title_active = editor->active == app::composer::ComposerField::Title;
  // Nine rows are the least the full layout needs: 1 for the summary, 3 for the title, 3 for the
  // body and 2 for the help and mode lines. Extra height goes to the body.
  if (inner.height >= 9) {
    const auto [summary, fields, bottom] =
        tui::split(inner, tui::Direction::Vertical, {Constraint::length(1), Constraint::min(1), Constraint::length(2)});
    one_line(buf, summary, summary_line(editor->staged, theme), theme::role_style(theme, StyleRole::StatusBar),
             tui::Alignment::Center);
    const auto [title_area, body_area] =
        tui::split(fields, tui::Direction::Vertical, {Constraint::length(3), Constraint::min(3)});
    render_text_field(frame, field_view(editor->title, title_active, "Title", title_area), theme);
    render_text_field(frame, field_view(editor->body, !title_active, "Body description", body_area), theme);
    const auto [help, mode] =
        tui::split(bottom, tui::Direction::Vertical, {Constraint::length(1), Constraint::length(1)});
    // An error takes the place of the key help, so the fields do not move when one appears. An
    // empty error text counts as none and leaves the help in place.
    if (editor->error && !editor->error->empty()) {
      one_line(buf, help, tui::Line::raw(*editor->error), theme::role_style(theme, StyleRole::Error),
               tui::Alignment::Left);
    } else {
      // The keys differ by mode: Esc cancels in normal mode but only leaves insert mode, where
      // Ctrl-c cancels instead.
      const char* text = editor->insert
                             ? "Ctrl-c cancel \u00b7 type to edit \u00b7 Enter newline"
                             : "q/Esc cancel \u00b7 i/a/A/I/o/O insert \u00b7 h/j/k/l w/b 0/$ gg/G \u00b7 x/D/dd delete";
      one_line(buf, help, tui::Line::raw(text), theme::role_style(theme, StyleRole::Muted), tui::Alignment::Left);
    }
    composer_mode_line(buf, editor->insert, theme, mode);
  } else if (inner.height >= 4) {
    // From 4 to 8 rows only the active field is drawn, in at least 3 rows, above the mode line.
    // The summary and any error text are not shown at this size.
    const auto [field, mode] = tui::split(inner, tui::Direction::Vertical, {Constraint::min(3), Constraint::length(1)});
    if (title_active) {
      render_text_field(frame, field_view(editor->title, true, "Title", field), theme);
    } else {
      render_text_field(frame, field_view(editor->body, true, "Body description", field), theme);
    }
    composer_mode_line(buf, editor->insert, theme, mode);
  } else {
    // Three rows or fewer cannot hold a field and the mode line, so a notice stands in for the
    // editor.
    one_line(buf, inner, tui::Line::raw("Terminal too small for commit editor"),
             theme::role_style(theme, StyleRole::Error), tui::Alignment::Center);
  }
}

void render_name_prompt(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                        tui::Rect area, HitEntries& hits) {
  const auto& prompt = snapshot.view.name_prompt;
  if (!prompt) return;
  const bool branch = prompt->kind == app::NamePromptKind::BranchName;
  const tui::Rect inner = render_dialog_frame(buf, theme, dialog_rect(area, 64, 8),
                                              branch ? " Create branch " : " Create stash ", StyleRole::FocusBorder);
  push_modal_entry(hits, area, 11);
  using tui::Constraint;
  // The error has a row of its own even when there is none, so the help and the buttons stay where
  // they are when a name is rejected.
  const auto [text, error, help, buttons] =
      tui::split(inner, tui::Direction::Vertical,
                 {Constraint::length(1), Constraint::length(1), Constraint::length(1), Constraint::length(1)});
  // The underscore marks the end of the input, where typing goes on: "fix" is drawn as "> fix_".
  one_line(buf, text, tui::Line::raw(fmt::format("> {}_", prompt->text)),
           theme::role_style(theme, StyleRole::ListCursor), tui::Alignment::Left);
  if (prompt->error) {
    one_line(buf, error, tui::Line::raw(*prompt->error), theme::role_style(theme, StyleRole::Error),
             tui::Alignment::Left);
  }
  one_line(buf, help, tui::Line::raw("Enter confirms \u00b7 Esc cancels"), theme::role_style(theme, StyleRole::Muted),
           tui::Alignment::Left);
  const auto [left, right] = render_button_pair(buf, theme, buttons, {"Enter", "Confirm"}, {"Esc", "Cancel"});
  // The click areas are the rectangles that render_button_pair returned for the drawn buttons, so
  // the two cannot drift apart.
  push_button_entry(hits, left, ButtonId::PromptConfirm, 12);
  push_button_entry(hits, right, ButtonId::PromptCancel, 12);
}

}  // namespace ovix::ui
