#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace ovix::test {

// A throw-away repository. The test process runs with HOME and XDG_CONFIG_HOME pointed at a
// private folder holding a fixed Git identity (see the test main), so no user configuration leaks in.
class GitRepo {
 public:
  // `init_args` go to `git init` (e.g. "--bare").
  explicit GitRepo(const std::string& init_args = "");

  const std::filesystem::path& path() const { return dir_.path(); }
  const TempDir& dir() const { return dir_; }

  // Runs a shell script in the repository; fails the test when it exits non-zero.
  std::string sh(const std::string& script) const;
  // Runs `git <args>` (a shell fragment) in the repository and returns standard output.
  std::string git(const std::string& args) const;
  // Writes a file and commits everything with the message; returns the new HEAD id.
  std::string commit_file(const std::string& rel, const std::string& bytes, const std::string& message);

 private:
  TempDir dir_;
};

// Commits the staged tree of the repository at `repo` on HEAD with `name` as author and committer
// and the message bytes exactly as given, without an encoding header, as old repositories hold
// text in other encodings (`git commit` would re-encode bytes that are not UTF-8). Returns the id.
std::string commit_exact_bytes(const std::filesystem::path& repo, const std::string& name, const std::string& message);

}  // namespace ovix::test
