#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovix::test {

struct Captured {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs `argv[0]` (an absolute path, or a name looked up in PATH) with its arguments, in `cwd`
// when given, feeding `input` on standard input, and captures both output streams. Test-only:
// the system's own runner is what the product uses.
Captured capture(const std::vector<std::string>& argv,
                 const std::optional<std::filesystem::path>& cwd = std::nullopt,
                 const std::string& input = {});

// Runs `script` with /bin/sh -c in `cwd`; fails the current test when it exits non-zero.
// Returns standard output.
std::string sh(const std::filesystem::path& cwd, const std::string& script);

// Quotes one word for /bin/sh.
std::string shell_quote(const std::string& word);

// Path of a built developer tool, e.g. tool("ovix-git-probe").
std::filesystem::path tool(const std::string& name);

// Path of the built ovix executable.
std::filesystem::path ovix_binary();

}  // namespace ovix::test
