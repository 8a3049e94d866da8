/*
 * Checks that a GitCommand built from a list, a span or a vector comes out the same, with the
 * fixed leading arguments and the default settings, and that its setters return a changed command.
 */
#include "git/command/git_command.hpp"

#include <gtest/gtest.h>

namespace ovix::git::command {
namespace {

TEST(GitCommandRecord, ConstructionFormsAgree) {
  const std::filesystem::path repo = "/repo with space";
  std::vector<std::string> owned = {"status", "-z"};
  GitCommand from_list = GitCommand::make(repo, {"status", "-z"});
  GitCommand from_span = GitCommand::make(repo, std::span<const std::string>(owned));
  GitCommand from_vector = GitCommand::make(repo, std::vector<std::string>(owned));
  const std::vector<std::string> expected = {"--no-optional-locks", "-C", "/repo with space", "status", "-z"};
  // The path with a space stays a single argument, because the arguments are kept as a list and
  // not joined into a command line.
  for (const GitCommand* c : {&from_list, &from_span, &from_vector}) {
    EXPECT_EQ(c->args, expected);
    EXPECT_EQ(c->accepted_exit_codes, std::vector<std::int32_t>{0});
    EXPECT_EQ(c->stdin_bytes, nullptr);
    EXPECT_FALSE(c->stdout_limit_override);
    EXPECT_FALSE(c->allow_stdout_truncation);
    EXPECT_FALSE(c->allow_stderr_truncation);
  }
  // No caller arguments still gives the three leading ones; the path is kept as given.
  EXPECT_EQ(GitCommand::make("rel/../x", {}).args, (std::vector<std::string>{"--no-optional-locks", "-C", "rel/../x"}));
}

TEST(GitCommandRecord, Setters) {
  GitCommand base = GitCommand::make("/r", {"log", "--stdin"});
  // The second call replaces the earlier input and does not append to it.
  GitCommand twice = base.with_stdin("first").with_stdin("second\n");
  ASSERT_NE(twice.stdin_bytes, nullptr);
  EXPECT_EQ(*twice.stdin_bytes, "second\n");
  EXPECT_EQ(base.stdin_bytes, nullptr);  // the const form leaves the original alone
  // Empty input differs from no input: the pointer is set and refers to an empty string.
  GitCommand empty = base.with_stdin("");
  ASSERT_NE(empty.stdin_bytes, nullptr);
  EXPECT_EQ(*empty.stdin_bytes, "");
  EXPECT_EQ(base.with_accepted_exit_codes({0, 1, 128}).accepted_exit_codes, (std::vector<std::int32_t>{0, 1, 128}));
}

}  // namespace
}  // namespace ovix::git::command
