#pragma once

// A mouse report as a terminal in SGR mode sends it, as `send-keys -H` arguments for tmux.

#include <string>
#include <vector>

namespace ovix::test {

// Button codes of the reports: 0 the left button, 35 a move without a button, 64 and 65 the
// wheel up and down.
inline constexpr int kLeftButton = 0;
inline constexpr int kPointerMove = 35;
inline constexpr int kWheelUp = 64;
inline constexpr int kWheelDown = 65;

// "-H" and the report's bytes in hex, for the 0-based cell; a press ("M") or a release ("m").
std::vector<std::string> sgr_mouse(int button, int column, int row, bool press = true);

}  // namespace ovix::test
