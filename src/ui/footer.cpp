/*
 * Fits the commands offered for the focused pane into one row: a first pass measures the chips and
 * keeps those that fit, a second draws them and records a hit rectangle for each. Measuring comes
 * first because the start column depends on the total width.
 */
#include "ui/footer.hpp"

#include <vector>

#include "app/palette_command.hpp"
#include "theme/role_style.hpp"
#include "tui/text.hpp"
#include "ui/hint.hpp"

namespace ovix::ui {

void render_footer(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme, tui::Rect area,
                   HitEntries& hits) {
  if (area.is_empty()) return;
  buf.set_style(area, theme::role_style(theme, theme::StyleRole::Screen));

  const auto& view = snapshot.view;
  const app::ContextTab tab = view.context_pane.tab;
  git::repository::OperationActions allowed;
  // Without a ready context or a current operation, allowed keeps its default value.
  if (const auto* context = snapshot.context.ready(); context && context->operation()) {
    allowed = context->operation()->actions;
  }

  struct Chip {
    app::PaletteCommand id;
    std::string_view key;
    std::string_view label;
    std::uint16_t width;
  };
  std::vector<Chip> kept;
  std::uint32_t total = 0;
  for (const auto id : app::footer_commands(view.focused_pane, tab, allowed, snapshot.sync_slot)) {
    const std::string_view key = app::command_info(id).key;
    const std::string_view label = app::footer_label(id, view.focused_pane, tab);
    const std::size_t natural = tui::display_width(key) + tui::display_width(label) + 3;
    if (natural > tui::kMaxCell) continue;  // wider than any row
    const auto width = static_cast<std::uint16_t>(natural);
    // Every chip after the first also pays for a blank: after one of 8 cells, one of 10 brings the
    // total to 19.
    const std::uint32_t needed = kept.empty() ? width : total + 1 + width;
    if (needed > area.width) break;  // a later, narrower chip is not tried
    kept.push_back({id, key, label, width});
    total = needed;
  }

  // total never exceeds area.width, so the subtraction cannot wrap; 19 cells in a row of 80 start
  // 30 cells in.
  std::uint16_t x = tui::clamp_u16(std::uint32_t{area.x} + (area.width - total) / 2);
  for (const Chip& chip : kept) {
    const tui::Rect rect{x, area.y, std::min<std::uint16_t>(chip.width, tui::kMaxCell - x), 1};
    render_hint(buf, theme, rect, chip.key, chip.label);
    hits.push_back({HitTarget{HitTarget::CommandBar{chip.id}}, rect, std::nullopt, true, false, 3});
    x = tui::sat_add(tui::sat_add(x, chip.width), 1);
  }
}

}  // namespace ovix::ui
