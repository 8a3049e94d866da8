/*
 * Turns a failed load into the probe's output lines.
 */
#include "load_failure_print.hpp"

#include <array>
#include <cstdio>

#include "probe.hpp"

namespace ovix::probe {

std::string_view failure_kind_name(git::LoadFailureKind kind) {
  // Indexed by the enumerator's value, so the order must follow LoadFailureKind; a value past the
  // end prints "?".
  constexpr std::array<std::string_view, 7> kNames{"Io",          "Spawn",   "Cancelled",  "TimedOut",
                                                   "OutputLimit", "Command", "InvalidData"};
  const auto index = static_cast<std::size_t>(kind);
  return index < kNames.size() ? kNames[index] : "?";
}

int print_load_failure(const git::LoadFailure& failure) {
  const std::string_view kind = failure_kind_name(failure.kind);
  std::printf("failure_kind=%.*s\n", static_cast<int>(kind.size()), kind.data());
  if (failure.path) std::printf("failure_path=%s\n", escape(failure.path->native()).c_str());
  // Prints the escaped error line and supplies the return value 1.
  return fail(failure.message);
}

}  // namespace ovix::probe
