/*
 * Builds throw-away repositories by running Git through the shell in a temporary folder. Ordinary
 * commits go through `git commit`, while commits with exact bytes are assembled as raw objects and
 * HEAD is moved to them.
 */
#include "support/git_repo.hpp"

#include <gtest/gtest.h>

#include "support/process.hpp"

namespace ovix::test {

namespace {

std::string without_line_feeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

GitRepo::GitRepo(const std::string& init_args) { sh("git init -q " + init_args + " ."); }

std::string GitRepo::sh(const std::string& script) const { return ovix::test::sh(path(), script); }

std::string GitRepo::git(const std::string& args) const { return sh("git " + args); }

std::string GitRepo::commit_file(const std::string& rel, const std::string& bytes, const std::string& message) {
  dir_.write(rel, bytes);
  // The message is quoted for the shell. When nothing in the folder has changed, `git commit`
  // exits non-zero and the test fails.
  sh("git add -A && git commit -q -m " + shell_quote(message));
  std::string head = git("rev-parse HEAD");
  while (!head.empty() && head.back() == '\n') head.pop_back();
  return head;
}

std::string commit_exact_bytes(const std::filesystem::path& repo, const std::string& name, const std::string& message) {
  // The line feed here ends the author and committer lines, so the one added before the message
  // below makes the blank line that separates headers from message.
  const std::string identity = name + " <old@example.invalid> 1000000000 +0000\n";
  // The tree comes from the index, so changes must be staged first, and HEAD must already name a
  // commit to serve as the parent.
  const std::string object = "tree " + without_line_feeds(sh(repo, "git write-tree")) + "\nparent " +
                             without_line_feeds(sh(repo, "git rev-parse HEAD")) + "\nauthor " + identity +
                             "committer " + identity + "\n" + message;
  const auto written =
      capture({"git", "-C", repo.string(), "hash-object", "-t", "commit", "-w", "--stdin"}, std::nullopt, object);
  if (written.exit_code != 0) ADD_FAILURE() << "hash-object: " << written.err;
  const std::string id = without_line_feeds(written.out);
  // This moves the branch HEAD points to and leaves the index and the working files alone.
  sh(repo, "git update-ref HEAD " + id);
  return id;
}

}  // namespace ovix::test
