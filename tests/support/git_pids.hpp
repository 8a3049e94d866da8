#pragma once

// For end-to-end runs that start Git: a `git` first on PATH that records every process id it
// gets, and the checks built on it.

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::test {

// The `git` ovix finds first on PATH: it writes down its process id and its arguments and
// becomes the real Git, so a test can tell whether any Git it started is still alive, and what
// each was asked.
class GitPids {
 public:
  GitPids();
  std::string path_variable() const;
  std::vector<int> started() const;
  // The arguments of every call so far (after the program's name), in no particular order.
  std::vector<std::vector<std::string>> calls() const;

 private:
  TempDir bin_;
};

// `options_at` with the recording `git` first on PATH.
TmuxOptions options_at(const std::filesystem::path& start, const GitPids& git);

// The synchronisation keys act only once the remotes of the loaded repository state are known, so
// the key is sent again until `text` shows.
bool press_until(const TmuxSession& t, const std::string& key, const std::string& text);

// `t`, then `y` on the question it asks, until the repository is loaded again trusted.
void trust_when_asked(const TmuxSession& t);

// Waits until every Git started so far has ended and none started for half a second: the loads
// that follow a result are done. False when that did not happen within 20 seconds.
bool wait_for_git_to_settle(const GitPids& git);

// Quits with `key`, then checks that the terminal is back as it was and that no Git ovix started
// lives on.
void quit_leaving_no_git(TmuxSession& t, const GitPids& git, const std::string& key = "q");

}  // namespace ovix::test
