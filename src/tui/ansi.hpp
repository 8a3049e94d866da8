#pragma once

// The few control sequences the terminal writer emits: cursor position, cursor visibility,
// clearing the screen and SGR. Nothing else of ours writes ESC into a frame.

#include <cstdint>
#include <string>

#include "tui/style.hpp"

namespace ovix::tui::ansi {

inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kClearScreen = "\x1b[2J";
inline constexpr const char* kShowCursor = "\x1b[?25h";
inline constexpr const char* kHideCursor = "\x1b[?25l";

// The look of the text the terminal is about to write.
struct Pen {
  Color fg;
  Color bg;
  Modifier modifier = Modifier::None;
  friend constexpr bool operator==(const Pen&, const Pen&) = default;
};

// Appends CUP for the 0-based cell (x, y).
void append_move(std::string& out, uint16_t x, uint16_t y);

// Appends one SGR sequence turning `from` into `to`, nothing when they are equal. Removing a
// modifier or going back to a default colour starts over from SGR 0, so a frame that never sets a
// colour never writes a colour parameter.
void append_pen_change(std::string& out, const Pen& from, const Pen& to);

}  // namespace ovix::tui::ansi
