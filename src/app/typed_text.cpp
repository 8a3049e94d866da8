/*
 * Filters typed code points and deletes text by whole UTF-8 characters.
 */
#include "app/typed_text.hpp"

#include "platform/utf8.hpp"

namespace ovix::app {

bool typeable(std::uint32_t code) {
  // Shuts out the control codes, 127 to 159 among them, and surrogates, which UTF-8 cannot encode.
  return code >= 32 && (code < 127 || code > 159) && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

void pop_character(std::string& text) { text.resize(platform::previous_utf8_boundary(text, text.size())); }

}  // namespace ovix::app
