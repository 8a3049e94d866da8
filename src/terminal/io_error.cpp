/*
 * Composes error values; the errno is passed in by the caller and kept beside its strerror text.
 */
#include "terminal/io_error.hpp"

#include <cstring>

namespace ovix::terminal {

IoError IoError::os(std::string_view step, int err) {
  std::string text(step);
  text += ": ";
  text += std::strerror(err);
  return IoError{err, std::move(text)};
}

IoError IoError::other(std::string message) { return IoError{0, std::move(message)}; }

}  // namespace ovix::terminal
