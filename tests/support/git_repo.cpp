#include "support/git_repo.hpp"

#include "support/process.hpp"

namespace ovix::test {

GitRepo::GitRepo(const std::string& init_args) { sh("git init -q " + init_args + " ."); }

std::string GitRepo::sh(const std::string& script) const { return ovix::test::sh(path(), script); }

std::string GitRepo::git(const std::string& args) const { return sh("git " + args); }

std::string GitRepo::commit_file(const std::string& rel, const std::string& bytes, const std::string& message) {
  dir_.write(rel, bytes);
  sh("git add -A && git commit -q -m " + shell_quote(message));
  std::string head = git("rev-parse HEAD");
  while (!head.empty() && head.back() == '\n') head.pop_back();
  return head;
}

}  // namespace ovix::test
