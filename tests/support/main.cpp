// Test entry point: isolates every test from the user's Git and ovix configuration.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "support/temp_dir.hpp"

extern char** environ;

namespace {

void scrub_git_environment() {
  // The names are collected first because unsetenv changes the environ array that the loop walks.
  std::vector<std::string> names;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    std::string name = entry.substr(0, eq);
    if (name.rfind("GIT_", 0) == 0 || name.rfind("OVIX_", 0) == 0) names.push_back(name);
  }
  for (const auto& n : names) ::unsetenv(n.c_str());
}

}  // namespace

// SIGPIPE is ignored so that a write to a closed pipe returns an error instead of ending the test
// run.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  // This must run before GIT_CONFIG_NOSYSTEM is set below, as it would remove that variable too.
  scrub_git_environment();
  // Held in main, so the folder object lives until the last test has run; HOME points into it.
  ovix::test::TempDir home;
  home.write(".gitconfig",
             "[user]\n\tname = Ovix Test\n\temail = test@example.invalid\n"
             "[init]\n\tdefaultBranch = main\n"
             "[commit]\n\tgpgsign = false\n"
             "[advice]\n\tdetachedHead = false\n");
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("NO_COLOR");
  return RUN_ALL_TESTS();
}
