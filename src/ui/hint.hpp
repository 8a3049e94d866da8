#pragma once

// Key hint chips: " k " in the key colours followed by the label on the hint fill. The footer
// draws one per command; dialogs draw their two buttons as a centred pair of them.

#include <string_view>
#include <utility>

#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace ovix::ui {

// One chip over `area`: the label's fill reaches the right edge of `area`.
void render_hint(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string_view key,
                 std::string_view label);

struct HintText {
  std::string_view key;
  std::string_view label;
};

// Two chips side by side with one blank between them, centred in the row `area`; when both do
// not fit they share the room in proportion to their widths. The rectangles drawn into, left and
// right, for the caller's button entries.
std::pair<tui::Rect, tui::Rect> render_button_pair(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area,
                                                   HintText left, HintText right);

}  // namespace ovix::ui
