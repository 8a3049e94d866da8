#pragma once

// How the developer probes print a cell's text modifiers.

#include <string>

#include "tui/style.hpp"

namespace ovix::probe_text {

// "bold,dim,italic,underlined,reversed" for the bits that are set, in that order; "-" for none.
std::string modifier_text(tui::Modifier m);

}  // namespace ovix::probe_text
