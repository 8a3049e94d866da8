#pragma once

// Running the probe's commit and operation subcommands with every editor variable naming a
// failing program, so that a command which opened an editor would fail.

#include <algorithm>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace ovix::probe {

inline test::Captured editorless_probe(std::vector<std::string> args) {
  std::vector<std::string> argv{"env",          "GIT_EDITOR=false",          "VISUAL=false",
                                "EDITOR=false", "GIT_SEQUENCE_EDITOR=false", test::tool("ovix-git-probe").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::capture(argv);
}

// From the first stage line on: what the executor did.
inline std::string run_part(const test::Captured& out) {
  return out.out.substr(std::min(out.out.find("stage="), out.out.size()));
}

}  // namespace ovix::probe
