#pragma once

// Telling the terminal the working directory (the repository root): as a file URI (OSC 7) and as
// the plain path (OSC 9;9). Each is left out on its own when the path cannot be expressed in it.

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/capabilities.hpp"
#include "terminal/sequence_error.hpp"

namespace ovix::terminal {

struct WorkingDirectorySequences {
  std::vector<std::string> sequences;          // to write, OSC 7 before OSC 9;9
  std::vector<TerminalSequenceError> omitted;  // why a sequence was left out

  friend bool operator==(const WorkingDirectorySequences&, const WorkingDirectorySequences&) = default;
};

// Both lists are empty when the terminal does not take a working directory.
WorkingDirectorySequences encode_working_directory(const TerminalCapabilities& capabilities,
                                                   const std::filesystem::path& path);

}  // namespace ovix::terminal
