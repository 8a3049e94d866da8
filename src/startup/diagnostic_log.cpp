/*
 * Opens the diagnostic log when OVIX_LOG names a file, and turns a failed opening into a start-up
 * error.
 */
#include "startup/diagnostic_log.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/log.hpp"

namespace ovix::startup {

std::expected<void, StartupError> open_diagnostic_log() {
  const char* value = std::getenv("OVIX_LOG");
  // An unset variable gives null, so that test precedes the dereference.
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  auto opened = platform::log::open_file(path, platform::log::Level::Trace);
  if (!opened) return std::unexpected(StartupError{StartupError::DiagnosticLog{path, opened.error()}});
  return {};
}

}  // namespace ovix::startup
