// The real ovix in tmux changing a live repository from the Changes pane: staging a path,
// deleting untracked files behind a confirmation, declining it, an edited rename, and a discard
// refused because another program saved the file while its confirmation was open.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxOptions;
using test::TmuxSession;

TmuxOptions at(const fs::path& repository) { return test::options_at(repository); }

// The Changes row of the rename shows `codes` (index, worktree) before its icon and "b  ← a".
bool rename_row_shows(const TmuxSession& t, const std::string& codes) {
  return t.wait_until([&] {
    const std::string screen = t.screen();
    const auto at = screen.find("b  ← a");
    if (at == std::string::npos) return false;
    const auto line = screen.rfind('\n', at) + 1;
    return screen.compare(line, std::string("│").size() + codes.size(), "│" + codes) == 0;
  });
}

void quit(TmuxSession& t) {
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(MutationsInTmux, StageAModifiedFile) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo two >> a.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · stage paths · 1 path(s)")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return repo.git("diff --cached --name-only") == "a.txt\n"; }))
      << repo.git("status --short");
  quit(t);
}

TEST(MutationsInTmux, DeletingUntrackedFilesAsksFirst) {
  test::GitRepo repo("-b main");
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("mkdir junk && echo x > junk/one.txt && echo y > junk/two.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("junk")) << t.screen() << t.file("err");

  // Declined: nothing changes.
  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Operation: delete untracked paths")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("junk/one.txt")) << t.screen();
  t.send_keys({"n"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Confirm destructive operation") == std::string::npos; }))
      << t.screen();
  EXPECT_TRUE(fs::exists(repo.path() / "junk/one.txt"));
  EXPECT_TRUE(fs::exists(repo.path() / "junk/two.txt"));

  // Confirmed: both files go.
  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] {
    return !fs::exists(repo.path() / "junk/one.txt") && !fs::exists(repo.path() / "junk/two.txt");
  })) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen();
  quit(t);
}

TEST(MutationsInTmux, AnEditedRenameIsRestoredThenStaged) {
  test::GitRepo repo("-b main");
  // Ten lines, so that Git still sees the rename after a line is added.
  const std::string base = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  repo.commit_file("a", base, "init");
  repo.sh("git mv a b && echo edit >> b");
  TmuxSession t(at(repo.path()));
  // The row shows the index and worktree codes, then the new and the old path.
  ASSERT_TRUE(rename_row_shows(t, "R M")) << t.screen() << t.file("err");

  // Discarding b's worktree change keeps the staged rename.
  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  t.send_keys({"y"});
  // Read without a shell step: b is briefly missing while Git writes it again.
  EXPECT_TRUE(t.wait_until([&] { return repo.dir().read("b") == base; })) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return repo.git("status --porcelain") == "R  a -> b\n"; }))
      << repo.git("status --porcelain") << t.screen();
  EXPECT_TRUE(rename_row_shows(t, "R ·")) << t.screen();

  // Another edit, then staging b: Git records the rename from a with the edit.
  repo.sh("echo again >> b");
  t.send_keys({"r"});
  // Staging decides from the loaded status: wait until the reload shows the worktree change.
  ASSERT_TRUE(rename_row_shows(t, "R M")) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · stage paths · 1 path(s)")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] {
    const std::string v2 = repo.git("status --porcelain=v2");
    return v2.rfind("2 R. ", 0) == 0 && v2.find(" b\ta") != std::string::npos;
  })) << repo.git("status --porcelain=v2") << t.screen();
  quit(t);
}

TEST(MutationsInTmux, ADiscardKeepsWorkSavedWhileItsConfirmationWasOpen) {
  test::GitRepo repo("-b main");
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += std::to_string(i) + "\n";
  repo.commit_file("notes.txt", lines, "init");
  repo.sh("sed -i '10s/.*/ten/' notes.txt");
  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("notes.txt")) << t.screen() << t.file("err");

  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  ASSERT_TRUE(t.wait_for_screen("Operation: discard tracked worktree changes")) << t.screen();
  // Another program saves the file while the dialog is open.
  repo.sh("sed -i '50s/.*/NEW WORK/' notes.txt");
  const std::string saved = repo.dir().read("notes.txt");
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen("FAILED · discard tracked worktree changes · StaleIdentity")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Failure: StaleIdentity")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Message: index, baseline, or worktree identity changed after the")) << t.screen();
  EXPECT_EQ(repo.dir().read("notes.txt"), saved);
  EXPECT_NE(saved.find("\nNEW WORK\n"), std::string::npos);

  // Asked again on what is there now, the discard goes through.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find("Mutation failed") == std::string::npos; })) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] { return repo.dir().read("notes.txt") == lines; })) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
