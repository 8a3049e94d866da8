#pragma once

// Editing a one-line text the user types into: the search lines, the push filter and the name
// prompt take characters and erase them the same way.

#include <cstdint>
#include <string>

namespace ovix::app {

// Whether a typed code point may enter such a text: DEL, the C0 and C1 controls and what is not
// a Unicode scalar value never do.
bool typeable(std::uint32_t code);

// Drops the last character (a whole UTF-8 sequence) of `text`, if any.
void pop_character(std::string& text);

}  // namespace ovix::app
