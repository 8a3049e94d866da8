#pragma once

// A failed load as the probe prints it: "failure_kind=<kind>", "failure_path=<path>" when the
// failure has one, then "error: <message>".

#include <string_view>

#include "git/load_failure.hpp"

namespace ovix::probe {

// "Io", "Spawn", "Cancelled", "TimedOut", "OutputLimit", "Command", "InvalidData".
std::string_view failure_kind_name(git::LoadFailureKind kind);

// Prints the failure and returns 1.
int print_load_failure(const git::LoadFailure& failure);

}  // namespace ovix::probe
