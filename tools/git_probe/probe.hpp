#pragma once

// The developer probe: one executable, subcommands registered by the files beside this one.
// Each subcommand prints plain, stable lines; bytes that are not printable ASCII are escaped.

#include <span>
#include <string>
#include <string_view>

namespace ovix::probe {

// Arguments after the subcommand name. Returns the process exit status.
using Handler = int (*)(std::span<const std::string> args);

// Registers a subcommand at static-initialisation time:
//   static const Registrar reg{"env", "env [--interactive]", &run_env};
struct Registrar {
  Registrar(std::string_view name, std::string_view usage, Handler handler);
};

// Escapes bytes for a line of output: printable ASCII stays (backslash doubled), \n \t \r as
// such, every other byte as \xHH.
std::string escape(std::string_view bytes);

// Prints "error: <message>" to standard output and returns 1.
int fail(std::string_view message);

// Prints "usage: ovix-git-probe <usage>" to standard error and returns 2.
int usage(std::string_view usage_line);

}  // namespace ovix::probe
