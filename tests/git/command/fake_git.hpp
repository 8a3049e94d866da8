#pragma once

// Shared set-up for runner tests: a temporary folder holding fake Git scripts, and settings
// that point a run at one of them.

#include <chrono>
#include <string>

#include "git/command/git_settings.hpp"
#include "support/fake_program.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::test {

inline GitSettings settings_for(const std::filesystem::path& program) {
  return GitSettings{program.string(), std::chrono::seconds(20), 1 << 20, 64 << 10};
}

}  // namespace ovix::git::test
