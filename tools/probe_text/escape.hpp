#pragma once

// How the developer probes print bytes on a line: printable ASCII stays (backslash doubled),
// \n \t \r as such, every other byte as \xHH. One line of output can never become two, and no
// terminal sequence reaches the screen of whoever reads it.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <string>
#include <string_view>

namespace ovix::probe_text {

std::string escape(std::string_view bytes);

}  // namespace ovix::probe_text
