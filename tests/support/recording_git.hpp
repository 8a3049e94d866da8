#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::test {

// A stand-in Git program that writes down the argument vector of every call and then runs the
// real git with it, so a test sees exactly what reached Git.
class RecordingGit {
 public:
  struct Options {
    // When set, `version` prints exactly these bytes and exits 0 instead of reaching Git.
    std::optional<std::string> version = std::nullopt;
    // Keep each call's standard input (it is read to its end before Git starts).
    bool record_stdin = false;
    // A shell fragment run before every call, with the call's arguments as "$@" (the
    // subcommand is $4) and $n the call's number from 1.
    std::string before = {};
  };

  RecordingGit();
  explicit RecordingGit(Options options);

  // Use as GitSettings::program.
  std::string program() const;
  // One entry per call, in order, each the arguments after the program name.
  std::vector<std::vector<std::string>> calls() const;
  // With record_stdin: the standard input of each call, in call order.
  std::vector<std::string> stdins() const;

 private:
  TempDir dir_;
};

}  // namespace ovix::test
