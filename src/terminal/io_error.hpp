#pragma once

// The one error type of the terminal layer: what failed, as the user reads it.

#include <string>
#include <string_view>

namespace ovix::terminal {

struct IoError {
  int code = 0;         // errno of the failed call; 0 for errors composed by this layer
  std::string message;  // display text

  // "<step>: <system message>", e.g. "tcsetattr: Input/output error".
  static IoError os(std::string_view step, int err);
  // An error whose whole text is given (composite failures, end of input, signals).
  static IoError other(std::string message);

  friend bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace ovix::terminal
