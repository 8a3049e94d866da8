#pragma once

// The frame every dialog and the palette share: a rectangle of at most the dialog's size, one
// cell in from the frame's edges and centred, cleared and bordered with the rounded set.

#include <string>

#include "theme/style_role.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// The rectangle of a dialog of at most `max_width` x `max_height` in `frame`.
tui::Rect dialog_rect(tui::Rect frame, std::uint16_t max_width, std::uint16_t max_height);

// Clears `area`, draws the bordered block with `title` in `title_role` over the Panel style, and
// returns the inside.
tui::Rect render_dialog_frame(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string title,
                              theme::StyleRole title_role);

// The entry that keeps clicks and the wheel away from what lies under an overlay: over `area`
// at `layer`, neither clickable nor a wheel target.
void push_modal_entry(HitEntries& hits, tui::Rect area, std::uint8_t layer);

// A clickable dialog button over `rect` at `layer`.
void push_button_entry(HitEntries& hits, tui::Rect rect, ButtonId id, std::uint8_t layer);

}  // namespace ovix::ui
