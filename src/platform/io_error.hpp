#pragma once

// The one input/output error below the application: the step that failed, the errno value of an
// operating-system failure, and the message users read. Each layer shows it in its own form.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ovix::platform {

struct IoError {
  std::string step;            // what was being done, e.g. "write to terminal"; empty when the caller says it
  std::optional<int> os_code;  // the errno value; absent for failures we describe ourselves
  std::string message;         // the system's text for `os_code`, or our own text

  // An operating-system failure from an errno value; the message is the system's English text.
  static IoError from_errno(int code);
  // The same, naming the step that failed.
  static IoError os(std::string_view step, int code);
  // A failure that has no errno value, e.g. "program not found"; the message is the whole text.
  static IoError other(std::string_view message);
  // A library's error code: errno values as above, any other category with its own message.
  static IoError from_error_code(const std::error_code& error);

  // "Broken pipe (os error 32)", or the message alone: how file and Git failures read after the
  // caller's own words.
  std::string display() const;
  // "write to terminal: Broken pipe", or the message alone: how the terminal layer reports.
  std::string display_with_step() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace ovix::platform
