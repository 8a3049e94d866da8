#pragma once

// What a job supplies for each of its Git runs. There is no global default: each job builds its
// own (program "git", with the time-out and limits of that kind of job).

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ovix::git::command {

// One configuration setting for every run of a job, above all of Git's own files.
struct ConfigOverride {
  std::string key;    // as Git lists it: any byte but NUL and newline in the subsection
  std::string value;  // empty is a value, not an unset
  friend bool operator==(const ConfigOverride&, const ConfigOverride&) = default;
};

struct GitSettings {
  std::string program = "git";             // executable; a bare name is looked up in PATH
  std::chrono::nanoseconds timeout{};      // longest time the child may run
  std::size_t stdout_limit = 0;            // bytes, unless the command overrides it
  std::size_t stderr_limit = 0;            // bytes
  // Given to Git through its environment rather than `-c`, so a key holding `=` stays one key;
  // Git hands them on to every Git it starts.
  std::vector<ConfigOverride> config{};
};

// `settings` with `overrides` set after its own (empty overrides change nothing). The runner holds
// back what a repository's policy names by itself; this is for the reads that learn that policy.
inline GitSettings with_config(GitSettings settings, const std::vector<ConfigOverride>& overrides) {
  settings.config.insert(settings.config.end(), overrides.begin(), overrides.end());
  return settings;
}

}  // namespace ovix::git::command

namespace ovix::git {
using command::ConfigOverride;
using command::GitSettings;
using command::with_config;
}  // namespace ovix::git
