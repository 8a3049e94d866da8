#pragma once

// The user file's "missing" note goes once the first preview save has created the file.

#include <vector>

#include "config/config_state.hpp"

namespace ovix::app {

// Removes every user-file diagnostic that says the file is missing; the others keep their order.
void drop_missing_file_diagnostic(std::vector<config::ConfigDiagnostic>& diagnostics);

}  // namespace ovix::app
