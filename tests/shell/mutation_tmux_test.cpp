// The real ovix in tmux changing a live repository from the Changes pane: staging a path,
// deleting untracked files behind a confirmation, declining it, an edited rename, a long stage
// ended by SIGTERM, and a discard refused because another program saved the file while its
// confirmation was open.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxOptions;
using test::TmuxSession;

TmuxOptions at(const fs::path& repository) { return test::options_at(repository); }

// The Changes row holding `text` shows `codes` (index, worktree) before its icon.
bool row_shows(const TmuxSession& t, const std::string& text, const std::string& codes) {
  return t.wait_until([&] {
    const std::string screen = t.screen();
    const auto at = screen.find(text);
    if (at == std::string::npos) return false;
    const auto line = screen.rfind('\n', at) + 1;
    return screen.compare(line, std::string("│").size() + codes.size(), "│" + codes) == 0;
  });
}

// The Changes row of the rename shows `codes` before its icon and "b  ← a".
bool rename_row_shows(const TmuxSession& t, const std::string& codes) { return row_shows(t, "b  ← a", codes); }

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

// The staged row shows once the status after `s` is read: the load after a change of paths reads
// neither the working tree's root, HEAD's branch, the upstream nor the configuration again before
// that status. A Git first in PATH writes each call's subcommand and first argument to a record.
TEST(MutationsInTmux, TheStagedRowShowsAfterTheStatusAlone) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo two >> a.txt");
  test::TempDir bin;
  const fs::path record = bin / "record";
  test::write_script(
      bin, "git",
      "echo \"$4 $5\" >> " + test::shell_quote(record.native()) + "\nexec " + test::real_git() + " \"$@\"\n");
  auto options = at(repo.path());
  options.environment.emplace_back("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  TmuxSession t(options);
  ASSERT_TRUE(row_shows(t, "a.txt", "· M")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(row_shows(t, "a.txt", "M ·")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · stage paths · 1 path(s)")) << t.screen();
  quit(t);

  // Between the stage and the status after it, no discovery command and no configuration listing.
  const std::string calls = bin.read("record");
  const auto add = calls.find("--literal-pathspecs add\n");
  ASSERT_NE(add, std::string::npos) << calls;
  const auto status = calls.find("\nstatus --porcelain=v2", add);
  ASSERT_NE(status, std::string::npos) << calls;
  std::istringstream between(calls.substr(add, status - add));
  for (std::string line; std::getline(between, line);) {
    for (const std::string read :
         {"rev-parse --is-inside-work-tree", "rev-parse --abbrev-ref", "symbolic-ref --quiet", "config --list"}) {
      EXPECT_NE(line, read) << calls;
    }
  }
}

// Ended by SIGTERM in the middle of a long stage, ovix lets Git remove its index lock before it
// goes: the repository stays writable, no Git is left and the terminal is restored.
TEST(MutationsInTmux, TerminatedDuringALargeStageLeavesNoIndexLock) {
  test::GitRepo repo("-b main");
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("mkdir many && cd many && awk 'BEGIN { for (i = 1; i <= 20000; i++) { f = \"f\" i; print i > f; close(f) } }'");
  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("many")) << t.screen() << t.file("err");

  const fs::path lock = repo.path() / ".git" / "index.lock";
  // One of our Git children is adding and holds the lock.
  const auto staging = [&] {
    const std::vector<int> started = git.started();
    const std::vector<int> adding = test::processes_with_argument("add");
    return fs::exists(lock) && std::any_of(adding.begin(), adding.end(), [&](int pid) {
             return std::find(started.begin(), started.end(), pid) != started.end();
           });
  };
  t.send_keys({"s"});
  ASSERT_TRUE(t.wait_until(staging)) << t.screen();
  ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);

  EXPECT_EQ(t.wait_for_exit(), 1);
  EXPECT_EQ(t.file("err"), "ovix: terminal application failed: received SIGTERM\n");
  EXPECT_EQ(test::survivors(git.started()), std::vector<int>{});
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(repo.sh("git add README.md && echo writable"), "writable\n");
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  EXPECT_FALSE(t.stty_before().empty());
  EXPECT_EQ(t.stty_after(), t.stty_before());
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
