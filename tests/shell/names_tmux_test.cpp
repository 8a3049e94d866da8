// The real ovix in tmux on a repository full of names that are not UTF-8, as old Linux
// repositories have: a Latin-1 folder, Latin-1 file names and a commit whose author and subject
// are Latin-1 without an encoding header. Every pane loads, shows those names escaped, and the
// files, the Latin-1 one included, stage by their exact bytes. Branch, tag and remote names in
// Latin-1 do the same: the repository opens with such a branch checked out, every list keeps its
// rows, and deleting, switching and pushing give Git the exact names.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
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

bool on_screen(const TmuxSession& t, const std::string& text) { return t.screen().find(text) != std::string::npos; }

// None of the texts a refused read or an unreadable name would put on the screen.
void expect_nothing_refused(const TmuxSession& t) {
  for (const std::string text : {"malformed", "not UTF-8", "unavailable", "No commits yet", "\ufffd"}) {
    EXPECT_FALSE(on_screen(t, text)) << text << "\n" << t.screen();
  }
}

// Selects the Context row matching `text` through the pane's search, the previous query erased.
void select_row(const TmuxSession& t, const std::string& text) {
  t.send_keys({"/"});
  t.send_keys({"-N", "20", "BSpace"});
  t.send_keys({"-l", text});
  t.send_keys({"Enter"});
}

// Whether the installed Git can switch branches exactly (reference transactions on HEAD).
bool git_switches_exactly(const test::GitRepo& repo) {
  std::istringstream version(repo.git("version").substr(std::string("git version ").size()));
  int major = 0, minor = 0;
  char dot = 0;
  version >> major >> dot >> minor;
  return major > 2 || (major == 2 && minor >= 46);
}

TEST(NamesInTmux, RefNamesThatAreNotUtf8OpenAndEveryListKeepsItsRows) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh(
      "git tag 't-\xe9t\xe9' && git tag plain && git remote add 'r\xe9' . && git fetch -q 'r\xe9' && "
      "git checkout -q -b 'br-caf\xe9' --track 'r\xe9/main' && echo two >> a.txt && git commit -qam second && "
      "echo three >> a.txt && git stash -q");

  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  // HEAD's name in the Changes title and in the status row.
  EXPECT_TRUE(t.wait_for_screen(" Changes \u00b7 br-caf\\xe9 ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u00b7 br-caf\\xe9")) << t.screen();

  // Branches: both rows, the current one with its upstream; the preview of the selected branch.
  t.send_keys({"Tab", "Tab"});
  EXPECT_TRUE(t.wait_for_screen("Upstream r\\xe9/main")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u25cf br-caf\\xe9 \u2192 r\\xe9/main  \u21911")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("  main")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("* br-caf\\xe9 \u00b7 ")) << t.screen();
  expect_nothing_refused(t);
  // Tags: both rows.
  t.send_keys({"."});
  EXPECT_TRUE(t.wait_for_screen("\u25c6 t-\\xe9t\\xe9")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u25c6 plain")) << t.screen();
  expect_nothing_refused(t);
  // Remotes, then the stash made on the branch, whose subject names it.
  t.send_keys({"."});
  EXPECT_TRUE(t.wait_for_screen("\u25c6 r\\xe9")) << t.screen();
  t.send_keys({"."});
  EXPECT_TRUE(t.wait_for_screen("WIP on br-caf\\xe9: ")) << t.screen();
  expect_nothing_refused(t);

  // History holds both commits.
  t.send_keys({"2"});
  EXPECT_TRUE(t.wait_for_screen("second")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("init")) << t.screen();
  expect_nothing_refused(t);
  test::quit_leaving_no_git(t, git);
}

TEST(NamesInTmux, BranchesNamedInLatin1AreDeletedAndSwitchedToByTheirBytes) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("git branch 'del-\xe9' && git branch 'br-caf\xe9'");
  const std::string head = repo.git("rev-parse HEAD");

  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  t.send_keys({"Tab", "Tab"});
  ASSERT_TRUE(t.wait_for_screen("  del-\\xe9")) << t.screen();

  // Delete: the confirmation names the branch as the list shows it; Git deletes those bytes.
  select_row(t, "del-\\xe9");
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("  del-\\xe9")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] {
    return repo.git("for-each-ref --format='%(refname)' refs/heads") == "refs/heads/br-caf\xe9\nrefs/heads/main\n";
  })) << repo.git("for-each-ref refs/heads")
      << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return !on_screen(t, "\u2502  del-\\xe9"); })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  // Switch: exact where this Git can do it; otherwise refused with HEAD left where it was.
  t.send_keys({"Escape"});
  select_row(t, "br-caf\\xe9");
  t.send_keys({"Enter"});
  if (git_switches_exactly(repo)) {
    EXPECT_TRUE(t.wait_until([&] { return repo.git("symbolic-ref HEAD") == "refs/heads/br-caf\xe9\n"; })) << t.screen();
    EXPECT_TRUE(t.wait_for_screen("\u25cf br-caf\\xe9")) << t.screen();
  } else {
    EXPECT_TRUE(t.wait_for_screen("exact named branch switching requires Git 2.46 or newer")) << t.screen();
    EXPECT_EQ(repo.git("symbolic-ref HEAD"), "refs/heads/main\n");
    t.send_keys({"Escape"});
  }
  EXPECT_EQ(repo.git("rev-parse HEAD"), head);
  expect_nothing_refused(t);
  test::quit_leaving_no_git(t, git);
}

TEST(NamesInTmux, PushSetsTheUpstreamOfALatin1BranchOnALatin1Remote) {
  test::LocalRemote remote;
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("git remote add 'r\xe9' " + remote.path() + " && git checkout -q -b 'br-caf\xe9'");
  const std::string head = test::rev_parse(repo, "HEAD");

  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  ASSERT_TRUE(test::press_until(t, "P", " Choose push destination ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Source: br-caf\\xe9 @ " + head.substr(0, 7))) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u25b6 r\\xe9/br-caf\\xe9  [new]")) << t.screen();
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS \u00b7 push selected destination and set upstream \u00b7 r\\xe9"))
      << t.screen() << t.file("err");
  EXPECT_EQ(test::rev_parse(remote.bare(), "refs/heads/br-caf\xe9"), head);
  EXPECT_EQ(repo.git("config branch.br-caf\xe9.remote"), "r\xe9\n");
  EXPECT_EQ(repo.git("config branch.br-caf\xe9.merge"), "refs/heads/br-caf\xe9\n");
  t.send_keys({"Tab", "Tab"});
  EXPECT_TRUE(t.wait_for_screen("Upstream r\\xe9/br-caf\\xe9  \u2713 synced")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u25cf br-caf\\xe9 \u2192 r\\xe9/br-caf\\xe9 \u00b7 synced")) << t.screen();
  expect_nothing_refused(t);
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
