#pragma once

#include "terminal/capabilities.hpp"
#include "terminal/environment.hpp"

namespace ovix::terminal::ulmar {

// The sibling terminal's capabilities from the environment. The three ULMAR_* variables are read
// independently of TERM_PROGRAM; only the exact value "1" offers a feature.
TerminalCapabilities detect();
TerminalCapabilities detect(const Environment& env);

}  // namespace ovix::terminal::ulmar
