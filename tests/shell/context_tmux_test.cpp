// The real ovix in tmux changing a live repository from the Context pane: a branch created through
// the prompt, switched to and deleted behind the confirmation; a stash created and applied with and
// without keeping it; the read-only answers of Tags and Remotes; a fetch of the selected remote.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxOptions;
using test::TmuxSession;

TmuxOptions at(const fs::path& repository) {
  return test::options_at(repository, {{"GIT_EDITOR", "false"}, {"EDITOR", "false"}, {"VISUAL", "false"}});
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool on_screen(const TmuxSession& t, const std::string& text) { return t.screen().find(text) != std::string::npos; }

// Whether the Branches list has a row for `name` (the current branch has a dot before it).
bool branch_listed(const TmuxSession& t, const std::string& name) {
  return on_screen(t, "│  " + name + " ") || on_screen(t, "│● " + name + " ");
}

// A dialog wraps its long lines: each piece is looked for on its own row.
bool wrapped_on_screen(const TmuxSession& t, const std::vector<std::string>& pieces) {
  return t.wait_until(
      [&] { return std::ranges::all_of(pieces, [&](const std::string& piece) { return on_screen(t, piece); }); });
}

// Git processes still working in the repository.
std::vector<std::string> git_children_in(const fs::path& repository) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
    if (error || !cwd.string().starts_with(repository.string())) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("git")) found.push_back(pid + " " + name);
  }
  return found;
}

void quit(TmuxSession& t, const fs::path& repository) {
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(git_children_in(repository), std::vector<std::string>{});
}

// Selects the Context row matching `text` through the pane's search, the previous query erased.
void select_row(const TmuxSession& t, const std::string& text) {
  t.send_keys({"/"});
  t.send_keys({"-N", "20", "BSpace"});
  t.send_keys({"-l", text});
  t.send_keys({"Enter"});
}

// Escape on a finished mutation's result; it quits instead when the pane is at rest.
void dismiss(const TmuxSession& t, const std::string& text) {
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return !on_screen(t, text); })) << t.screen();
}

TEST(ContextInTmux, CreateSwitchAndDeleteBranches) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh(
      "git checkout -q -b unmerged && echo two > b.txt && git add b.txt && git commit -q -m side && "
      "git checkout -q main");
  const std::string head = trimmed(repo.git("rev-parse HEAD"));
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  t.send_keys({"Tab", "Tab"});
  ASSERT_TRUE(t.wait_for_screen("unmerged")) << t.screen();

  // Create: the prompt, the name, Enter; the branch starts at HEAD's commit.
  t.send_keys({"a"});
  ASSERT_TRUE(t.wait_for_screen(" Create branch ")) << t.screen();
  // A blank name is refused inside the prompt, which stays open for correction.
  t.send_keys({"-l", "   "});
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("branch name is empty or contains a NUL byte")) << t.screen();
  t.send_keys({"BSpace", "BSpace", "BSpace"});
  EXPECT_TRUE(t.wait_until([&] { return !on_screen(t, "branch name is empty"); })) << t.screen();
  t.send_keys({"-l", "feature"});
  ASSERT_TRUE(t.wait_for_screen("feature")) << t.screen();
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · create branch · 0 path(s)")) << t.screen();
  EXPECT_EQ(trimmed(repo.git("rev-parse refs/heads/feature")), head);
  EXPECT_TRUE(t.wait_until([&] { return !on_screen(t, " Create branch ") && branch_listed(t, "feature"); }))
      << t.screen();

  // Enter on the current branch only says so (once the result line gave way; with a search text
  // in the pane, Escape dismisses the result instead of quitting).
  select_row(t, "main");
  dismiss(t, "SUCCESS · create branch");
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("Already on branch main.")) << t.screen();

  // Delete a merged branch behind the confirmation.
  select_row(t, "feature");
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Operation: delete branch with compare-and-swap")) << t.screen();
  EXPECT_TRUE(wrapped_on_screen(
      t, {"Requires a merged tip and no worktree checkout; final deletion is", "expected-OID compare-and-swap."}))
      << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] { return repo.git("branch --list feature").empty(); })) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return !branch_listed(t, "feature"); })) << t.screen();

  // An unmerged branch is refused by the executor and kept.
  select_row(t, "unmerged");
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen(" Mutation failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Failure: CheckRejected")) << t.screen();
  EXPECT_TRUE(wrapped_on_screen(
      t, {"Message: branch tip is not fully merged into current HEAD; force deletion", "is unavailable"}))
      << t.screen();
  EXPECT_FALSE(repo.git("branch --list unmerged").empty());
  dismiss(t, " Mutation failed ");

  // Switching is exact: this Git cannot, and says so; HEAD stays.
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen(" Mutation failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Failure: UnsupportedCapability")) << t.screen();
  EXPECT_TRUE(wrapped_on_screen(t, {"Message: exact named branch switching requires Git 2.46 or newer; found",
                                    "2.39; the worktree was not changed"}))
      << t.screen();
  EXPECT_EQ(trimmed(repo.git("symbolic-ref HEAD")), "refs/heads/main");
  EXPECT_EQ(trimmed(repo.git("rev-parse HEAD")), head);
  dismiss(t, " Mutation failed ");
  quit(t, repo.path());
}

TEST(ContextInTmux, CreateAndApplyAStashThatIsAlwaysKept) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo two >> a.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");
  t.send_keys({"BTab"});
  ASSERT_TRUE(t.wait_for_screen("Stashes")) << t.screen();

  // An empty message stashes the working tree and index.
  t.send_keys({"a"});
  ASSERT_TRUE(t.wait_for_screen(" Create stash ")) << t.screen();
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · create stash · 0 path(s)")) << t.screen();
  EXPECT_EQ(repo.git("status --porcelain"), "");
  EXPECT_EQ(trimmed(repo.git("stash list --format=%gd")), "stash@{0}");
  ASSERT_TRUE(t.wait_for_screen("stash@{0}")) << t.screen();

  // Apply: the change is back and the stash stays.
  t.send_keys({"e"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · apply stash by object ID · 0 path(s)")) << t.screen();
  EXPECT_EQ(repo.git("status --porcelain"), " M a.txt\n");
  EXPECT_EQ(trimmed(repo.git("stash list --format=%gd")), "stash@{0}");

  // Cleaned outside ovix, then applied again with the pull key: the stash is retained.
  repo.sh("git checkout -q -- a.txt");
  t.send_keys({"r"});
  t.send_keys({"p"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · apply stash by object ID (retain stash) · 0 path(s)")) << t.screen();
  EXPECT_EQ(repo.git("status --porcelain"), " M a.txt\n");
  EXPECT_EQ(trimmed(repo.git("stash list --format=%gd")), "stash@{0}");

  // Never dropped.
  select_row(t, "WIP");
  dismiss(t, "SUCCESS · apply stash");
  t.send_keys({"x"});
  EXPECT_TRUE(
      t.wait_for_screen("Stash drop is unavailable: ovix only applies exact stash object IDs and retains the stash."))
      << t.screen();
  EXPECT_EQ(trimmed(repo.git("stash list --format=%gd")), "stash@{0}");
  quit(t, repo.path());
}

TEST(ContextInTmux, TagsAndRemotesAreReadOnly) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("git tag v1 && git remote add origin ../nowhere");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  t.send_keys({"Tab", "Tab", "Tab"});
  ASSERT_TRUE(t.wait_for_screen("v1")) << t.screen();
  t.send_keys({"x"});
  EXPECT_TRUE(t.wait_for_screen("Tags are read-only in this phase.")) << t.screen();
  t.send_keys({"."});
  ASSERT_TRUE(t.wait_for_screen("origin")) << t.screen();
  t.send_keys({"a"});
  EXPECT_TRUE(t.wait_for_screen("Remote configuration is read-only; use f/p/P to synchronize.")) << t.screen();
  t.send_keys({",", "a"});
  EXPECT_TRUE(t.wait_for_screen("Tags are read-only in this phase.")) << t.screen();
  t.send_keys({".", "x"});
  EXPECT_TRUE(t.wait_for_screen("Remote configuration is read-only; ovix never deletes remotes.")) << t.screen();
  EXPECT_EQ(trimmed(repo.git("tag")), "v1");
  EXPECT_EQ(trimmed(repo.git("remote")), "origin");
  quit(t, repo.path());
}

TEST(ContextInTmux, EnterFetchesTheSelectedRemote) {
  test::LocalRemote origin;
  test::LocalRemote backup;
  test::GitRepo repo;
  origin.add_clone(repo, "origin", origin.path(), true);
  repo.sh("git remote add backup " + backup.path());
  // Someone else pushes a branch to origin only.
  test::GitRepo other;
  origin.add_clone(other, "origin", origin.path(), false);
  other.sh(
      "git fetch -q origin && git reset -q --hard origin/main && git checkout -q -b news && "
      "echo n > n.txt && git add n.txt && git commit -q -m news && git push -q origin news");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  t.send_keys({"Tab", "Tab", "Tab", "Tab"});
  ASSERT_TRUE(t.wait_for_screen("backup")) << t.screen();
  select_row(t, "origin");
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · fetch · origin")) << t.screen();
  EXPECT_EQ(trimmed(repo.git("rev-parse refs/remotes/origin/news")), trimmed(other.git("rev-parse news")));
  quit(t, repo.path());
}

}  // namespace
}  // namespace ovix::shell
