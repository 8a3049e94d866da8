#pragma once

// The one way an operating-system error number is shown to users: the system's own message for
// the code, then " (os error N)", e.g. "No such file or directory (os error 2)".

#include <string>
#include <system_error>

namespace ovix::platform {

std::string os_error_text(int code);

// Codes of the system and generic categories are errno values and get the form above; any other
// category has no errno and shows its own message alone.
std::string os_error_text(const std::error_code& error);

}  // namespace ovix::platform
