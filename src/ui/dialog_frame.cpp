/*
 * Places, draws and registers the common parts of a dialog: its centred rectangle, the cleared and
 * titled frame, and the hit entries. A dialog draws its text into the rectangle that the frame
 * function returns.
 */
#include "ui/dialog_frame.hpp"

#include <algorithm>

#include "theme/role_style.hpp"
#include "tui/block.hpp"
#include "tui/clear.hpp"

namespace ovix::ui {

tui::Rect dialog_rect(tui::Rect frame, std::uint16_t max_width, std::uint16_t max_height) {
  // A frame 80 wide with a maximum of 72 gives w = 72 and x = 4; one 60 wide gives 58 and x = 1.
  const std::uint16_t w = std::min(tui::sat_sub(frame.width, 2), max_width);
  const std::uint16_t h = std::min(tui::sat_sub(frame.height, 2), max_height);
  // Added in 32 bits so the sum cannot wrap, then held back so that x + w stays within kMaxCell.
  const std::uint16_t x = std::min(tui::clamp_u16(std::uint32_t{frame.x} + (frame.width - w) / 2),
                                   static_cast<std::uint16_t>(tui::kMaxCell - w));
  const std::uint16_t y = std::min(tui::clamp_u16(std::uint32_t{frame.y} + (frame.height - h) / 2),
                                   static_cast<std::uint16_t>(tui::kMaxCell - h));
  return {x, y, w, h};
}

tui::Rect render_dialog_frame(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string title,
                              theme::StyleRole title_role) {
  // Clearing comes first, or the cells under the dialog would show through.
  tui::Clear{}.render(area, buf);
  tui::Block block;
  block.border_set = tui::BorderSet::Rounded;
  block.style = theme::role_style(theme, theme::StyleRole::Panel);
  block.title = tui::Line{{{std::move(title), theme::role_style(theme, title_role)}}, {}};
  block.render(area, buf);
  return tui::Block::inner(area);
}

void push_modal_entry(HitEntries& hits, tui::Rect area, std::uint8_t layer) {
  hits.push_back({HitTarget{HitTarget::Modal{}}, area, std::nullopt, false, false, layer});
}

void push_button_entry(HitEntries& hits, tui::Rect rect, ButtonId id, std::uint8_t layer) {
  hits.push_back({HitTarget{HitTarget::Button{id}}, rect, std::nullopt, true, false, layer});
}

}  // namespace ovix::ui
