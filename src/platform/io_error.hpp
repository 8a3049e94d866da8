#pragma once

// An input/output failure as users read it: a message, and for an operating-system failure the
// error number, shown as "<message> (os error <code>)".

#include <optional>
#include <string>
#include <string_view>

namespace ovix::platform {

struct IoError {
  std::string message;          // the system's message for `os_code`, or our own text
  std::optional<int> os_code;   // the errno value; absent for failures we describe ourselves

  // An operating-system failure from an errno value; the message is the system's English text.
  static IoError from_errno(int code);
  // A failure that has no errno value, e.g. "program not found".
  static IoError other(std::string_view message);

  // "Broken pipe (os error 32)" or the plain message.
  std::string display() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace ovix::platform
