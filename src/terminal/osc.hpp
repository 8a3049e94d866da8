#pragma once

// Operating-system commands: ESC ] payload ESC \.

#include <string>
#include <string_view>

namespace ovix::terminal {

std::string osc(std::string_view payload);

}  // namespace ovix::terminal
