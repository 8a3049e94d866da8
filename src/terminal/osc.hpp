#pragma once

// Operating-system commands: ESC ] payload ESC \.

#include <string>
#include <string_view>

namespace ovix::terminal {

std::string osc(std::string_view payload);

// Removes the terminal's progress indicator (progress state 0).
std::string progress_reset_sequence();

}  // namespace ovix::terminal
