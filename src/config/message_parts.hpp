#pragma once

// The configuration's messages with their paths apart, for a row too narrow for the whole text:
// tui::fit_line shortens the paths and keeps the reason that follows them in view.

#include <vector>

#include "config/config_state.hpp"
#include "tui/one_line.hpp"

namespace ovix::config {

// diagnostic_line in parts.
std::vector<tui::TextPart> diagnostic_parts(const ConfigDiagnostic& diagnostic);

// status_text in parts; empty when there is nothing to say.
std::vector<tui::TextPart> status_parts(const ConfigState& state);

}  // namespace ovix::config
