#pragma once

// The frame every dialog and the palette share: a rectangle of at most the dialog's size, one
// cell in from the frame's edges and centred, cleared and bordered with the rounded set.

#include <string>

#include "theme/style_role.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace ovix::ui {

// The rectangle of a dialog of at most `max_width` x `max_height` in `frame`.
tui::Rect dialog_rect(tui::Rect frame, std::uint16_t max_width, std::uint16_t max_height);

// Clears `area`, draws the bordered block with `title` in `title_role` over the Panel style, and
// returns the inside.
tui::Rect render_dialog_frame(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string title,
                              theme::StyleRole title_role);

}  // namespace ovix::ui
