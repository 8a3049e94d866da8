#pragma once

// The one error of a whole run: why `ovix` could not start, or why its run ended badly. `main`
// prints "ovix: " and the display text (an argument error prints itself).

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "config/cli.hpp"
#include "platform/io_error.hpp"

namespace ovix::startup {

struct StartupError {
  enum class Kind : std::uint8_t {
    Argument = 0,
    CurrentDirectory = 1,
    RepositoryMissing = 2,
    NotDirectory = 3,
    InspectRepository = 4,
    DiagnosticLog = 5,
    DiagnosticsInit = 6,
    Terminal = 7,
  };

  // The command-line parser's answer (help, version) or its usage error, printed as it is.
  struct Argument {
    std::variant<config::CliAnswer, config::CliUsageError> parsed;
  };
  struct CurrentDirectory {
    platform::IoError error;
  };
  struct RepositoryMissing {
    std::filesystem::path path;
  };
  struct NotDirectory {
    std::filesystem::path path;
  };
  struct InspectRepository {
    std::filesystem::path path;
    platform::IoError error;
  };
  struct DiagnosticLog {
    std::filesystem::path path;
    platform::IoError error;
  };
  struct DiagnosticsInit {
    std::string error;
  };
  struct Terminal {
    platform::IoError error;
  };

  // In kind order: the index of an alternative is its kind.
  using Value = std::variant<Argument, CurrentDirectory, RepositoryMissing, NotDirectory, InspectRepository,
                             DiagnosticLog, DiagnosticsInit, Terminal>;
  Value value;

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // "repository path does not exist: /x", "terminal application failed: received SIGTERM", ...;
  // an argument error gives the parser's text.
  std::string display() const;
};

}  // namespace ovix::startup
