#pragma once

#include "terminal/environment.hpp"
#include "theme/color_depth.hpp"

namespace ovix::terminal {

// The colour depth the terminal offers, from NO_COLOR, COLORTERM and TERM (first rule that
// applies: NO_COLOR present → none; COLORTERM truecolor/24bit → true colour; no TERM → 16;
// TERM containing 256color → 256; otherwise 16).
theme::ColorDepth detect_color_support();
theme::ColorDepth detect_color_support(const Environment& env);

}  // namespace ovix::terminal
