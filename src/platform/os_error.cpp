#include "platform/os_error.hpp"

#include <string.h>

#include <array>

namespace ovix::platform {

namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); overloads pick
// whichever the C library declared.
[[maybe_unused]] const char* message_of(const char* returned, const char*) { return returned; }
[[maybe_unused]] const char* message_of(int status, const char* buffer) {
  return status == 0 ? buffer : nullptr;
}

}  // namespace

std::string os_error_text(int code) {
  std::array<char, 256> buffer{};
  const char* text = message_of(::strerror_r(code, buffer.data(), buffer.size()), buffer.data());
  std::string out = text != nullptr && *text != '\0' ? text : "Unknown error " + std::to_string(code);
  out += " (os error ";
  out += std::to_string(code);
  out += ')';
  return out;
}

std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return os_error_text(error.value());
  }
  return error.message();
}

}  // namespace ovix::platform
