/*
 * Generates a shell script named `git` that logs its arguments and then becomes the real Git, and
 * reads those logs back for the test. The script numbers each call through a count file, appends
 * one argument per line and an end marker to `calls.log`, and can save standard input as
 * `stdin.N`. `calls` splits the log at the markers, and `stdins` walks the numbered files.
 */
#include "support/recording_git.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/process.hpp"

namespace ovix::test {

namespace {
constexpr const char* kEndOfCall =
    "\x1f"
    "end of call";
}

RecordingGit::RecordingGit() : RecordingGit(Options{}) {}

RecordingGit::RecordingGit(Options options) {
  const std::string log = shell_quote((dir_ / "calls.log").string());
  const std::string dir = shell_quote(dir_.path().string());
  // Calls that run side by side take turns at the count and the log, so each call's number and
  // record are whole; the lock goes with the process, however it ends.
  std::string script =
      "#!/bin/sh\n"
      "exec 9>>" +
      dir + "/lock\nflock 9\n"
      "n=$(cat " +
      dir + "/count 2>/dev/null || echo 0); n=$((n + 1)); echo $n > " + dir +
      "/count\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " +
      log +
      "; done\n"
      "printf '%s\\n' '" +
      std::string(kEndOfCall) + "' >> " + log + "\nflock -u 9\nexec 9>&-\n";
  // Saved after the lock is released, so a call with slow input does not hold up the others; $n
  // keeps the files apart.
  if (options.record_stdin) script += "cat > " + dir + "/stdin.$n\n";
  script += options.before + "\n";
  if (options.version) {
    dir_.write("version.out", *options.version);
    // Comes after the logging, so an answered `version` call is recorded too.
    script += "if [ \"$4\" = version ]; then cat " + dir + "/version.out; exit 0; fi\n";
  }
  // exec replaces the shell, so the caller gets Git's own exit status.
  script += options.record_stdin ? "exec git \"$@\" < " + dir + "/stdin.$n\n" : "exec git \"$@\"\n";
  dir_.write("git", script);
  ::chmod((dir_ / "git").c_str(), 0755);
}

std::string RecordingGit::program() const { return (dir_ / "git").string(); }

std::vector<std::vector<std::string>> RecordingGit::calls() const {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(dir_ / "calls.log");
  std::vector<std::string> current;
  for (std::string line; std::getline(in, line);) {
    if (line == kEndOfCall) {
      calls.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(line);
    }
  }
  return calls;
}

std::vector<std::string> RecordingGit::stdins() const {
  std::vector<std::string> inputs;
  for (std::size_t n = 1; std::filesystem::exists(dir_ / ("stdin." + std::to_string(n))); ++n) {
    inputs.push_back(dir_.read("stdin." + std::to_string(n)));
  }
  return inputs;
}

}  // namespace ovix::test
