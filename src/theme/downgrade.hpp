#pragma once

// Fitting a 24-bit theme colour to what the terminal can show.

#include <cstdint>

#include "theme/color_depth.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

// The colour of 256-colour palette entry 16..255 (the 6x6x6 cube and the grey ramp). Entries
// 0..15 are the terminal's own choice and have no fixed colour; they are never asked for.
tui::Rgb ansi256_rgb(uint8_t index);

// `colour` as written at `depth`: itself at true colour, the nearest cube or ramp entry at 256
// colours, one of the 16 basic colours at 16, the terminal default when there is no colour.
tui::Color downgrade_color(tui::Rgb colour, ColorDepth depth);

}  // namespace ovix::theme
