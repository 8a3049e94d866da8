/*
 * Draws the palette as a single paragraph: two help lines, up to two configuration diagnostics, a
 * line of sync keys, and then the visible slice of commands. The number of lines above the
 * commands is counted in `head`, and the click areas and the selection band are placed from it, so
 * each of those lines must take exactly one row. The band is painted last, over the finished text.
 * first_visible_row also serves the chooser dialogs; it works out the scroll position from the
 * selection alone and keeps no state.
 */
#include "ui/command_palette.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "app/frame_commands.hpp"
#include "config/config_state.hpp"
#include "config/message_parts.hpp"
#include "theme/downgrade.hpp"
#include "theme/role_style.hpp"
#include "tui/one_line.hpp"
#include "tui/paragraph.hpp"
#include "tui/text.hpp"
#include "ui/dialog_frame.hpp"

namespace ovix::ui {

namespace {

using theme::StyleRole;

// Indexed by the value of app::Pane, so the names must stay in that enum's order.
constexpr std::array<std::string_view, app::kPaneCount> kPaneNames{"Changes", "Preview", "History", "Context"};

// The background of the selected row, by theme (index order of ThemeId).
constexpr std::array<tui::Rgb, theme::kThemeCount> kBands{{
    {0x4C, 0x37, 0x43},
    {0x54, 0x3A, 0x48},
    {0x5C, 0x3F, 0x4F},
    {0xF0, 0xF2, 0xD4},
    {0xEA, 0xED, 0xC8},
    {0xE1, 0xE4, 0xBD},
    {0, 0, 0},  // terminal: its palette's selection colour, or ANSI 0
    {0x45, 0x47, 0x5A},
}};

// The style laid over the selected row. Without colour it is bold and reversed, so the selection
// stays visible; otherwise it is bold with a background reduced to the theme's colour depth.
tui::Style band_style(const theme::Theme& theme) {
  tui::Style style;
  if (theme.depth == theme::ColorDepth::NoColor) {
    style.add_modifier = tui::Modifier::Bold | tui::Modifier::Reversed;
    return style;
  }
  style.add_modifier = tui::Modifier::Bold;
  // The terminal theme is settled by this test and the one below, so its entry in kBands is never
  // read and only keeps the later themes at their index.
  if (theme.id == theme::ThemeId::Terminal && !theme.has_palette) {
    style.bg = tui::Color::indexed(0);
  } else {
    const tui::Rgb rgb = theme.id == theme::ThemeId::Terminal ? theme.palette[theme::PaletteSlot::CursorFill]
                                                             : kBands[static_cast<std::size_t>(theme.id)];
    style.bg = theme::downgrade_color(rgb, theme.depth);
  }
  return style;
}

// Shortens `text` to `width` columns, the ellipsis included: 14 columns cut to 10 keep at most 9
// and add the mark. A two-column character is never split, so the result can be one column
// narrower.
std::string cut_diagnostic(std::string text, std::size_t width) {
  if (tui::display_width(text) <= width) return text;
  // Without this, `width - 1` would wrap round to a huge value and leave the text uncut.
  if (width == 0) return {};
  return std::string(tui::truncate_to_width(text, width - 1)) + "\u2026";
}

// Right-aligns the key in 10 columns, or 6 when the row is narrower than 50, and puts the
// description after it. At width 60 a two-column key gets 8 spaces before it. A key wider than its
// column is not cut but pushes the description right; a row no wider than the key column shows
// only the key.
std::string row_text(const app::CommandInfo& info, std::size_t width) {
  const std::size_t key_width = width >= 50 ? 10 : 6;
  if (width <= key_width) return std::string(tui::truncate_to_width(info.key, width));
  const std::size_t key = tui::display_width(info.key);
  return fmt::format("{}{} {}", std::string(key_width > key ? key_width - key : 0, ' '), info.key, info.description);
}

}  // namespace

std::size_t first_visible_row(std::size_t count, std::size_t visible, std::size_t selected) {
  // For 10 rows in 4 lines the list may start at row 6 at the latest. With row 6 selected, `keep`
  // is 3, so rows 3 to 6 are shown; with row 1 selected it is 0. The smaller value wins, so a
  // selection beyond the end cannot scroll past the list.
  const std::size_t past_end = count > visible ? count - visible : 0;
  const std::size_t keep = selected + 1 > visible ? selected + 1 - visible : 0;
  return std::min(past_end, keep);
}

void render_command_palette(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                            tui::Rect area, HitEntries& hits) {
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  const auto& view = snapshot.view;
  const tui::Rect rect = dialog_rect(area, 84, 30);
  const tui::Rect inner = render_dialog_frame(
      buf, theme, rect,
      fmt::format(" Commands \u00b7 {} \u00b7 Enter/click runs \u00b7 Esc closes ",
                  kPaneNames[static_cast<std::size_t>(view.palette_pane)]),
      StyleRole::FocusBorder);
  push_modal_entry(hits, rect, 20);

  tui::Paragraph p;
  if (inner.width >= 60) {
    p.lines.push_back(tui::Line{{{"j/k", role(StyleRole::FocusBorder)},
                                 {" select \u00b7 ", {}},
                                 {"right-click", role(StyleRole::Info)},
                                 {" pane commands \u00b7 Shift-Left/Right resize", {}}},
                                {}});
    p.lines.push_back(tui::Line::raw("Routes: 1-6 \u00b7 gt/gT or Tab/Shift-Tab \u00b7 h/l master/detail \u00b7 Esc back",
                                     role(StyleRole::Muted)));
  } else {
    p.lines.push_back(tui::Line::raw("j/k select \u00b7 Enter run \u00b7 Esc close", role(StyleRole::FocusBorder)));
    p.lines.push_back(
        tui::Line::raw("Right-click: pane commands \u00b7 Shift-Left/Right resize", role(StyleRole::Info)));
  }
  const auto& diagnostics = snapshot.config.diagnostics;
  const std::size_t shown_diagnostics = std::min<std::size_t>(diagnostics.size(), 2);
  for (std::size_t i = 0; i < shown_diagnostics; ++i) {
    // Fitted and then cut to the inside width, because `head` counts one row for each diagnostic.
    p.lines.push_back(tui::Line::raw(
        cut_diagnostic(tui::fit_line(config::diagnostic_parts(diagnostics[i]), inner.width), inner.width),
        role(StyleRole::Warning)));
  }
  // The p key applies a stash on the Stashes tab and pulls elsewhere, so the hint has to follow
  // the tab.
  const bool stashes = view.palette_pane == app::Pane::Context && view.context_pane.tab == app::ContextTab::Stashes;
  p.lines.push_back(tui::Line::raw(stashes ? "Sync: f Fetch \u00b7 P Push \u00b7 p Apply & keep"
                                           : "Sync: f Fetch \u00b7 p Pull \u00b7 P Push",
                                   role(StyleRole::Info)));
  // Two help lines and the sync line, plus the diagnostics: 5 with two of them. Adding or removing
  // a line above needs the same change here, or clicks and the band land on the wrong command.
  const std::size_t head = 3 + shown_diagnostics;

  const app::CommandList rows = app::palette_commands(snapshot);
  const std::size_t n = rows.size();
  // Stays at least 1 even when the lines above fill the panel; the checks on `y` below then drop
  // the entry and the band of a row that falls outside.
  const std::size_t visible = std::max<std::size_t>(1, inner.height > head ? inner.height - head : 0);
  // A stored selection can lie beyond a list that is now shorter. The empty case comes first
  // because `n - 1` would wrap.
  const std::size_t selected = n == 0 ? 0 : std::min(view.palette_selected, n - 1);
  const std::size_t first = first_visible_row(n, visible, selected);
  const std::uint16_t row_width = std::min<std::uint16_t>(inner.width, tui::kMaxCell - inner.x);
  for (std::size_t i = first; i < n && i < first + visible; ++i) {
    const auto& info = app::command_info(rows[i]);
    p.lines.push_back(tui::Line::raw(row_text(info, inner.width),
                                     role(i == selected ? StyleRole::ListCursor : StyleRole::Text)));
    const std::size_t y = std::size_t{inner.y} + head + (i - first);
    if (inner.width != 0 && y < std::size_t{inner.y} + inner.height) {
      hits.push_back({HitTarget{HitTarget::Command{rows[i]}}, {inner.x, static_cast<std::uint16_t>(y), row_width, 1},
                      std::nullopt, true, false, 21});
    }
  }
  p.style = role(StyleRole::Panel);
  p.render(inner, buf);

  // Painted after the paragraph, so that the band changes the style of cells already drawn.
  if (n != 0 && selected >= first && selected < first + visible) {
    const std::size_t y = std::size_t{inner.y} + head + (selected - first);
    if (y < std::size_t{inner.y} + inner.height) {
      buf.set_style({inner.x, static_cast<std::uint16_t>(y), row_width, 1}, band_style(theme));
    }
  }
}

}  // namespace ovix::ui
