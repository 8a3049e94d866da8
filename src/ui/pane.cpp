/*
 * Draws a single pane per call. render_pane picks the border style from the snapshot's focused
 * pane, then passes buffer, area, style and hit list to the renderer for that pane, which adds its
 * own hit entries as it draws. render_pane_frame and muted_row_style stand apart from that path:
 * the first draws a rounded frame and returns the rectangle left for content, the second builds a
 * style for secondary text.
 */
#include "ui/pane.hpp"

#include <span>
#include <utility>

#include "theme/role_style.hpp"
#include "tui/block.hpp"
#include "ui/changes_pane.hpp"
#include "ui/context/context_pane.hpp"
#include "ui/history/history_pane.hpp"
#include "ui/preview_pane.hpp"

namespace ovix::ui {

using theme::StyleRole;

namespace {

// FocusBorder for the focused pane, else Border.
tui::Style pane_border_style(const app::AppSnapshot& snapshot, app::Pane pane, const theme::Theme& theme) {
  return theme::role_style(theme, snapshot.view.focused_pane == pane ? StyleRole::FocusBorder : StyleRole::Border);
}

}  // namespace

tui::Rect render_pane_frame(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string title,
                            const tui::Style& border) {
  tui::Block block;
  block.border_set = tui::BorderSet::Rounded;
  block.border_style = border;
  block.style = theme::role_style(theme, StyleRole::Panel);
  // The title takes the border's style, so it changes together with the border when the caller
  // passes another one.
  block.title = tui::Line{{{std::move(title), border}}, {}};
  block.render(area, buf);
  return tui::Block::inner(area);
}

void render_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, app::Pane pane,
                 tui::Rect area, const FrameInputs& inputs, HitEntries& hits) {
  const tui::Style border = pane_border_style(snapshot, pane, theme);
  switch (pane) {
    case app::Pane::Changes:
      // The span only borrows the rows held by the frame inputs. Without them the pane is drawn
      // from an empty span.
      render_changes_pane(buf, snapshot, theme, area, border,
                          inputs.changes_rows ? std::span<const model::path_tree::TreeRow>(*inputs.changes_rows)
                                              : std::span<const model::path_tree::TreeRow>(),
                          hits);
      return;
    case app::Pane::History: history::render_history_pane(buf, snapshot, theme, area, border, hits); return;
    case app::Pane::Context: context::render_context_pane(buf, snapshot, theme, area, border, hits); return;
    case app::Pane::Preview: render_detail_pane(buf, snapshot, theme, area, border, hits); return;
  }
}

tui::Style muted_row_style(std::optional<StyleRole> row_role, const theme::Theme& theme) {
  tui::Style muted = theme::role_style(theme, StyleRole::Muted);
  return row_role ? muted.patch(theme::role_style(theme, *row_role)) : muted;
}

}  // namespace ovix::ui
