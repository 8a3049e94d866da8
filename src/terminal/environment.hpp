#pragma once

// Reading environment variables through a seam, so detection is tested with a given environment.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovix::terminal {

// The value of a variable, or nothing when it is absent. Values are raw bytes.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
Environment process_environment();

// ASCII case-insensitive equality; other bytes must match exactly.
bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);

}  // namespace ovix::terminal
