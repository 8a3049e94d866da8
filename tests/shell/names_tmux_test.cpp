// The real ovix in tmux on a repository full of names that are not UTF-8, as old Linux
// repositories have: a Latin-1 folder, Latin-1 file names and a commit whose author and subject
// are Latin-1 without an encoding header. Every pane loads, shows those names escaped, and the
// files, the Latin-1 one included, stage by their exact bytes.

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

TEST(NamesInTmux, Latin1NamesAndAuthorsLoadShowEscapedAndStage) {
  test::GitRepo base;
  // The repository lives in a Latin-1 folder, reached through a link whose own name is plain.
  base.sh(
      "mkdir 'd\xe9p\xf4t' && ln -s 'd\xe9p\xf4t' repo && cd 'd\xe9p\xf4t' && git init -q -b main && "
      "printf 'one\\n' > 'caf\xe9.txt' && printf 'a\\n' > plain.txt && git add -A && git commit -qm init && "
      "printf 'two\\n' > 'caf\xe9.txt' && git add -A");
  const std::filesystem::path repo = base.path() / "d\xe9p\xf4t";
  test::commit_exact_bytes(repo, "Jos\xe9 Garc\xed" "a", "Corrig\xe9 le bogue\n");
  base.sh("cd 'd\xe9p\xf4t' && printf 'deux\\n' > 'caf\xe9.txt' && printf 'b\\n' > plain.txt && "
          "printf 'new\\n' > 'r\xe9sum\xe9.txt'");
  const auto git_in_repo = [&](const std::string& args) { return base.git("-C 'd\xe9p\xf4t' " + args); };

  test::GitPids git;
  TmuxSession t(test::options_at(base.path() / "repo", git));
  ASSERT_TRUE(t.wait_for_screen("caf\\xe9.txt")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("plain.txt")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("r\\xe9sum\\xe9.txt")) << t.screen();
  // The first row's diff: its header names the file escaped, its lines are there.
  EXPECT_TRUE(t.wait_for_screen(" Diff \u00b7 worktree")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("deux")) << t.screen();
  EXPECT_EQ(t.screen().find("\ufffd"), std::string::npos) << t.screen();

  // The Latin-1 file stages by its exact name, then the plain one below it.
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS \u00b7 stage paths \u00b7 1 path(s)")) << t.screen();
  ASSERT_TRUE(t.wait_until([&] { return git_in_repo("diff --cached --name-only -z") == "caf\xe9.txt\0"s; }))
      << git_in_repo("status --porcelain") << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"j"});
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_until([&] { return git_in_repo("diff --cached --name-only -z") == "caf\xe9.txt\0plain.txt\0"s; }))
      << git_in_repo("status --porcelain") << t.screen();
  EXPECT_EQ(git_in_repo("status --porcelain -z --untracked-files=all"),
            "M  caf\xe9.txt\0M  plain.txt\0?? r\xe9sum\xe9.txt\0"s);

  // History holds every commit; the Latin-1 author and subject are shown escaped.
  t.send_keys({"2"});
  EXPECT_TRUE(t.wait_for_screen("Corrig\\xe9 le bogue")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Jos\\xe9 Garc\\xeda")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("init")) << t.screen();
  EXPECT_EQ(t.screen().find("text field was not UTF-8"), std::string::npos) << t.screen();

  test::quit_leaving_no_git(t, git);
  EXPECT_TRUE(std::filesystem::exists(repo / "caf\xe9.txt"));
}

}  // namespace
}  // namespace ovix::shell
