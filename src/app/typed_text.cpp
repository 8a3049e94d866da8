#include "app/typed_text.hpp"

namespace ovix::app {

bool typeable(std::uint32_t code) {
  return code >= 32 && (code < 127 || code > 159) && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

void pop_character(std::string& text) {
  while (!text.empty() && (static_cast<std::uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

}  // namespace ovix::app
