#pragma once

// What a job supplies for each of its Git runs. There is no global default: each job builds its
// own (program "git", with the time-out and limits of that kind of job).

#include <chrono>
#include <cstddef>
#include <string>

namespace ovix::git::command {

struct GitSettings {
  std::string program = "git";             // executable; a bare name is looked up in PATH
  std::chrono::nanoseconds timeout{};      // longest time the child may run
  std::size_t stdout_limit = 0;            // bytes, unless the command overrides it
  std::size_t stderr_limit = 0;            // bytes
};

}  // namespace ovix::git::command

namespace ovix::git {
using command::GitSettings;
}  // namespace ovix::git
