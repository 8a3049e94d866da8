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

// Every character outside printable ASCII made visible: \t, \r and \n; a backslash before \, '
// and "; \u{hex} (lower-case hexadecimal) for every other character outside 0x20-0x7E; \xhh for
// each byte that is not UTF-8. Printable ASCII stays.
std::string escaped_text(std::string_view bytes);

// The bytes unchanged when they are UTF-8, else `escaped_text`: a name Git keeps as bytes (a file
// name, an author written in an older encoding) is shown whole, and two such names never look
// alike.
std::string shown_bytes(std::string_view bytes);

}  // namespace ovix::platform
