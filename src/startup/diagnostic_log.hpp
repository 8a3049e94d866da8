#pragma once

// The diagnostic log of a run: when OVIX_LOG names a file, every event of every level is appended
// to it; unset or empty, nothing is logged and no file is made.

#include <expected>

#include "startup/startup_error.hpp"

namespace ovix::startup {

// Opens the file OVIX_LOG names (created when missing, never its folder) and installs it as the
// log's sink at the trace level.
std::expected<void, StartupError> open_diagnostic_log();

}  // namespace ovix::startup
