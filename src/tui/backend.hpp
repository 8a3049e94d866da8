#pragma once

// The narrow interface between the terminal writer and the terminal: ask its size, write bytes.
// Tests use the in-memory backend; the program the file-descriptor backend.

#include <expected>
#include <string_view>
#include "platform/io_error.hpp"
#include "tui/rect.hpp"

namespace ovix::tui {

class Backend {
 public:
  virtual ~Backend() = default;
  // Columns and rows of the terminal now.
  virtual std::expected<Size, platform::IoError> size() = 0;
  // Writes all of `bytes` (one frame) or fails.
  virtual std::expected<void, platform::IoError> write(std::string_view bytes) = 0;
};

}  // namespace ovix::tui
