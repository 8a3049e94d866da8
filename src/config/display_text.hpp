#pragma once

// How configuration values and paths appear inside messages.

#include <filesystem>
#include <string>
#include <string_view>

namespace ovix::config {

// The quoted form of a value taken from a file (platform::quoted_text).
std::string quoted_value(std::string_view text);

// The path as text, anything that is not valid UTF-8 replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace ovix::config
