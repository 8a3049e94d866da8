/*
 * Builds one error value from an errno number, a library's error code or plain text, and renders
 * it for users. The errno path is the base: os adds a step to what from_errno returns, and
 * from_error_code joins it for system and generic codes, whose values are errno numbers on Linux.
 */
#include "platform/io_error.hpp"

#include <string.h>

#include <fmt/format.h>

namespace ovix::platform {

IoError IoError::from_errno(int code) {
  // strerrordesc_np is thread-safe and never localised, so messages stay stable.
  const char* text = ::strerrordesc_np(code);
  return IoError{{}, code, text != nullptr ? std::string(text) : fmt::format("Unknown error {}", code)};
}

IoError IoError::os(std::string_view step, int code) {
  IoError error = from_errno(code);
  error.step = step;
  return error;
}

IoError IoError::other(std::string_view message) { return IoError{{}, std::nullopt, std::string(message)}; }

IoError IoError::from_error_code(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return from_errno(error.value());
  }
  return other(error.message());
}

std::string IoError::display() const {
  if (!os_code) return message;
  return fmt::format("{} (os error {})", message, *os_code);
}

// Leaves the errno number out even when os_code is set, just as display leaves out the step.
std::string IoError::display_with_step() const {
  if (step.empty()) return message;
  return fmt::format("{}: {}", step, message);
}

}  // namespace ovix::platform
