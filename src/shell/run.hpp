#pragma once

// The whole life of one run: check what ovix was started with, take the terminal, run the event
// loop, and give everything back in a fixed order however the run ends.

#include <expected>

#include "startup/startup_error.hpp"

namespace ovix::shell {

// Success after a normal quit, and when standard input or output is not a terminal (then the
// terminal is never touched). The objects of the run are declared in start-up order, so that
// their destruction is the tear-down, also while an exception unwinds.
std::expected<void, startup::StartupError> run(int argc, const char* const* argv);

}  // namespace ovix::shell
