#pragma once

// One whole frame from a snapshot: screen fill, the body of the layout mode (compact area, one
// pane, or master pane and Preview with the divider), the tab-bar badges, the status row and the
// footer, then the dimming backdrop while anything modal is open. Returns the frame's hit map.
// Changes nothing but the frame: everything shown comes from the snapshot and the theme.

#include <string>

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/terminal.hpp"
#include "ui/frame_inputs.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// The layout and rows are gathered from the snapshot for the frame's area.
HitMap render_frame(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme);
// The same with the inputs already gathered for this snapshot and the frame's size.
HitMap render_frame(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                    const FrameInputs& inputs);

// What the focused pane shows: "Changes", "History", the Context tab's name, or for the Preview
// its source and a detail word ("History / Commit detail").
std::string compact_title(const app::AppSnapshot& snapshot);

}  // namespace ovix::ui
