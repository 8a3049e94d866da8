#pragma once

// How configuration values and paths appear inside messages.

#include <filesystem>
#include <string>
#include <string_view>

namespace ovix::config {

// The quoted form of a value taken from a file: in double quotes; `"` and `\` get a backslash;
// tab, carriage return, line feed and NUL are \t, \r, \n and \0; every other character that does
// not print is \u{hex} (lower-case hexadecimal); everything else, the single quote included, stays.
// Not printing here: control, format, unassigned and surrogate code points, line and paragraph
// separators, and a combining mark in first place (it would sit on the opening quote). A byte
// that is not UTF-8 shows as U+FFFD.
std::string quoted_value(std::string_view text);

// The path as text, anything that is not valid UTF-8 replaced by U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace ovix::config
