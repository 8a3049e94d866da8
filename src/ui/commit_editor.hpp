#pragma once

// The overlays that take text: the commit-message editor (a summary of what is staged, the title
// and body fields, a help or error line and the vi-like mode line) and the one-line prompt for a
// new branch's name or a stash message.

#include "app/app_snapshot.hpp"
#include "theme/theme.hpp"
#include "tui/rect.hpp"
#include "tui/terminal.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// Drawn only while the composer is open; the focused field places the terminal cursor.
void render_commit_editor(tui::Frame& frame, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                          tui::Rect area, HitEntries& hits);

// Drawn only while the prompt is open. "> {text}_" with no terminal cursor.
void render_name_prompt(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                        tui::Rect area, HitEntries& hits);

}  // namespace ovix::ui
