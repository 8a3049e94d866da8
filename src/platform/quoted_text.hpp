#pragma once

// The quoted form of an untrusted text inside a message, so that no control character, bidi
// override or stray combining mark from a file, Git or a remote reaches the screen raw.

#include <string>
#include <string_view>

namespace ovix::platform {

// In double quotes; `"` and `\` get a backslash; tab, carriage return, line feed and NUL are \t,
// \r, \n and \0; every other character that does not print is \u{hex} (lower-case hexadecimal);
// everything else, the single quote included, stays. Not printing here: control, format,
// unassigned and surrogate code points, line and paragraph separators, and a combining mark in
// first place (it would sit on the opening quote). A byte that is not UTF-8 shows as U+FFFD.
std::string quoted_text(std::string_view text);

}  // namespace ovix::platform
