#include "platform/io_error.hpp"

#include <string.h>

#include <fmt/format.h>

namespace ovix::platform {

IoError IoError::from_errno(int code) {
  // strerrordesc_np is thread-safe and never localised, so messages stay stable.
  const char* text = ::strerrordesc_np(code);
  return IoError{text != nullptr ? std::string(text) : fmt::format("Unknown error {}", code), code};
}

IoError IoError::other(std::string_view message) { return IoError{std::string(message), std::nullopt}; }

std::string IoError::display() const {
  if (!os_code) return message;
  return fmt::format("{} (os error {})", message, *os_code);
}

}  // namespace ovix::platform
