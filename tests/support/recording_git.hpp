#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::test {

// A stand-in Git program that writes down the argument vector of every call and then runs the
// real git with it, so a test sees exactly what reached Git.
class RecordingGit {
 public:
  RecordingGit();

  // Use as GitSettings::program.
  std::string program() const;
  // One entry per call, in order, each the arguments after the program name.
  std::vector<std::vector<std::string>> calls() const;

 private:
  TempDir dir_;
};

}  // namespace ovix::test
