#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace CLI {
class App;
}

namespace ovix::config {

// The parsed command line: at most one path, the working tree to open.
struct Cli {
  std::optional<std::filesystem::path> repo;

  // A fresh definition of the command line. Pure; callable any number of times.
  static std::unique_ptr<CLI::App> command();
};

// What parsing the process arguments ended in. Help and version are answers, not failures.
struct CliAnswer {
  std::string text;  // printed to standard output, exit status 0
};
struct CliUsageError {
  std::string text;  // printed to standard error, exit status 2
};
using CliParse = std::variant<Cli, CliAnswer, CliUsageError>;

// Parses argv against `Cli::command()`. The usage line names the program by the last component
// of argv[0].
CliParse parse_command_line(int argc, const char* const* argv);

}  // namespace ovix::config
