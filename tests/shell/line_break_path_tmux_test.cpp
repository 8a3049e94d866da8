// The real ovix in tmux on a repository whose path holds a line feed: it opens, Changes shows the
// change, History the commit, and the change stages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using namespace std::string_literals;
using test::TmuxSession;

TEST(LineBreakPathInTmux, ARepositoryWhosePathHoldsALineFeedOpens) {
  test::GitRepo base;
  base.sh("mkdir -p 'nl\n/project' && cd 'nl\n/project' && git init -q -b main && printf 'one\\n' > a.txt && "
          "git add a.txt && git commit -qm 'first commit' && printf 'two\\n' >> a.txt");
  const std::filesystem::path repo = base.path() / "nl\n" / "project";
  const auto git_in_repo = [&](const std::string& args) { return base.git("-C 'nl\n/project' " + args); };

  test::GitPids git;
  TmuxSession t(test::options_at(repo, git));
  ASSERT_TRUE(t.wait_for_screen(" Changes \u00b7 main ")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("a.txt")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("two")) << t.screen();
  EXPECT_EQ(t.screen().find("Repository unavailable"), std::string::npos) << t.screen();

  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS \u00b7 stage paths \u00b7 1 path(s)")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return git_in_repo("diff --cached --name-only -z") == "a.txt\0"s; }))
      << git_in_repo("status --porcelain") << t.screen();

  t.send_keys({"2"});
  EXPECT_TRUE(t.wait_for_screen("first commit")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
