#pragma once

// The result of a successful Git run. Byte buffers are std::string holding raw bytes (not
// necessarily UTF-8); parse them through std::string_view. A long output is read into room for
// several huge pages beyond its size: whoever keeps it past the call shrinks it (shrink_to_fit)
// so that it holds what it says.

#include <cstdint>
#include <string>

namespace ovix::git::command {

struct GitOutput {
  std::string stdout_bytes;        // at most the effective standard-output limit
  std::string stderr_bytes;        // at most the standard-error limit
  std::int32_t exit_code = 0;      // one of the command's accepted codes
  bool stdout_truncated = false;   // bytes were dropped (only when the command allows it)
  bool stderr_truncated = false;   // the same for standard error

  friend bool operator==(const GitOutput&, const GitOutput&) = default;
};

}  // namespace ovix::git::command

namespace ovix::git {
using command::GitOutput;
}  // namespace ovix::git
