#pragma once

#include <string>
#include <variant>

#include "git/load_failure.hpp"

namespace ovix::test {

// A loader error as one comparable text: the fixed text of a malformed-output error, or "git: "
// and the display text of a failed Git run.
inline std::string describe(const git::GitReadError& error) {
  if (const auto* malformed = std::get_if<git::GitReadError::Malformed>(&error.value)) {
    return std::string(malformed->message);
  }
  return "git: " + std::get<git::GitProcessError>(error.value).display();
}

}  // namespace ovix::test
