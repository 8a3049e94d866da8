/*
 * Records the Git processes a program under test starts, and drives that program through tmux. The
 * recording script leaves process ids and arguments in a temporary folder, and the readers here
 * parse them back. The checks for settling and quitting combine those ids with a look at which
 * processes are still alive, so the recorder has to outlive the session that uses it.
 */
#include "support/git_pids.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fake_program.hpp"
#include "support/process.hpp"

namespace ovix::test {

using namespace std::chrono_literals;

GitPids::GitPids() {
  // The script redirects into this folder and does not create it, so it must exist before the
  // first call.
  std::filesystem::create_directory(bin_ / "calls");
  // The exec keeps the process id, so the number written by $$ is that of the real Git. Its path
  // is looked up now, before the recorder is on PATH, so the script does not call itself.
  write_script(bin_, "git",
               "echo $$ >> " + shell_quote((bin_ / "pids").string()) + "\nprintf '%s\\0' \"$@\" > " +
                   shell_quote((bin_ / "calls").string()) + "/$$\nexec " + shell_quote(real_git()) + " \"$@\"\n");
}

std::vector<std::vector<std::string>> GitPids::calls() const {
  std::vector<std::vector<std::string>> calls;
  for (const auto& entry : std::filesystem::directory_iterator(bin_ / "calls")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::string> args;
    // A NUL follows each argument, so "log\0-z\0" gives "log" and "-z" with no empty entry at the
    // end, and arguments with spaces or line feeds stay whole.
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    calls.push_back(std::move(args));
  }
  return calls;
}

std::string GitPids::path_variable() const { return bin_.path().string() + ":" + std::getenv("PATH"); }

std::vector<int> GitPids::started() const { return read_pids(bin_ / "pids"); }

TmuxOptions options_at(const std::filesystem::path& start, const GitPids& git) {
  return options_at(start, {{"PATH", git.path_variable()}});
}

bool press_until(const TmuxSession& t, const std::string& key, const std::string& text) {
  for (int i = 0; i < 20; ++i) {
    t.send_keys({key});
    if (t.wait_until([&] { return t.screen().find(text) != std::string::npos; }, 1000ms)) return true;
  }
  return false;
}

void trust_when_asked(const TmuxSession& t) {
  t.send_keys({"t"});
  // A failed ASSERT returns from this function, so `y` is not sent to a screen that shows no
  // question; the caller still runs on.
  ASSERT_TRUE(t.wait_for_screen(" Confirm repository trust ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_for_screen("Trusted exact canonical repository; Git runs its configured programs."))
      << t.screen() << t.file("err");
}

bool wait_for_git_to_settle(const GitPids& git) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  std::size_t seen = git.started().size();
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    const auto started = git.started();
    const auto now = std::chrono::steady_clock::now();
    // Either a new id or a living process restarts the quiet period. A Git that ends 300 ms in,
    // with none after it, gives true at about 800 ms.
    if (started.size() != seen || !survivors(started, 0ms).empty()) {
      seen = started.size();
      quiet_since = now;
    } else if (now - quiet_since >= 500ms) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

void quit_leaving_no_git(TmuxSession& t, const GitPids& git, const std::string& key) {
  t.send_keys({key});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.screen() << t.file("err");
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  // Two empty strings would pass the comparison below, so the first reading must hold something.
  // The check that Git was started guards the survivors check in the same way.
  EXPECT_FALSE(t.stty_before().empty());
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_FALSE(git.started().empty());
  EXPECT_EQ(survivors(git.started()), std::vector<int>{});
}

}  // namespace ovix::test
