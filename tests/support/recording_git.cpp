#include "support/recording_git.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/process.hpp"

namespace ovix::test {

namespace {
constexpr const char* kEndOfCall = "\x1f" "end of call";
}

RecordingGit::RecordingGit() {
  const std::string log = (dir_ / "calls.log").string();
  dir_.write("git",
             "#!/bin/sh\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + shell_quote(log) + "; done\n"
             "printf '%s\\n' '" + std::string(kEndOfCall) + "' >> " + shell_quote(log) + "\n"
             "exec git \"$@\"\n");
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

}  // namespace ovix::test
