// The real ovix in tmux reaching what the Preview holds: a changed file over the identity limit
// is shown and staged whole while its hunks are refused with the limit's text, the end of a line
// of tabs is scrolled to, and a diff longer than the offsets reach ends with a notice that says so
// and keeps the truncation notice in view, unwrapped and wrapped.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::GitPids;
using test::TmuxSession;

bool shows(const TmuxSession& t, const std::string& text) { return t.screen().find(text) != std::string::npos; }

TmuxSession started(const test::GitRepo& repo, const GitPids& git) {
  return TmuxSession(test::options_at(repo.path(), git));
}

// Moves the focus to the Preview, whose footer then offers the hunk steps.
bool focus_preview(const TmuxSession& t) {
  t.send_keys({"l"});
  return t.wait_for_screen("] Next hunk");
}

TEST(PreviewReachInTmux, AFileOverTheIdentityLimitIsShownAndStagedWholeButNotByHunk) {
  test::GitRepo repo("-b main");
  repo.sh("python3 -c \"open('big.txt','w').write('x\\n'*700000)\" && git add big.txt && git commit -qm big && "
          "sed -i 1s/x/y/ big.txt");
  GitPids git;
  TmuxSession t = started(repo, git);
  ASSERT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("│1   │ x")) << t.screen();
  EXPECT_TRUE(shows(t, "│  1 │ y")) << t.screen();
  EXPECT_FALSE(shows(t, "Diff unavailable")) << t.screen();

  // The hunk itself is refused, naming the limit; nothing is staged.
  ASSERT_TRUE(focus_preview(t)) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("worktree path 'big.txt' exceeds the 1048576 byte hunk identity limit")) << t.screen();
  EXPECT_EQ(repo.git("diff --cached --name-only"), "");

  // The whole path stages from the Changes pane.
  t.send_keys({"h"});
  ASSERT_TRUE(t.wait_until([&] { return !shows(t, "] Next hunk"); })) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · stage paths · 1 path(s)")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return repo.git("diff --cached --name-only") == "big.txt\n"; }));
  // Its staged side is shown too.
  EXPECT_TRUE(t.wait_for_screen(" Diff · index · ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

// Each folder row shows the diff of its own changed files: a folder whose name reads as a glob
// shows nothing of the folder the glob would match, and an untracked file beside tracked changes
// leaves them shown.
TEST(PreviewReachInTmux, MovingBetweenFolderRowsShowsEachFoldersOwnDiff) {
  test::GitRepo repo("-b main");
  repo.sh(
      "mkdir -p 'f[1]/sub' f1 && echo alpha > 'f[1]/a.txt' && echo charlie > 'f[1]/sub/c.txt' && "
      "echo xray > f1/x.txt && git add -A && git commit -qm init && echo alpha2 >> 'f[1]/a.txt' && "
      "echo charlie2 >> 'f[1]/sub/c.txt' && echo xray2 >> f1/x.txt && echo untracked > 'f[1]/u.txt'");
  GitPids git;
  TmuxSession t = started(repo, git);
  ASSERT_TRUE(t.wait_for_screen("xray2")) << t.screen() << t.file("err");
  EXPECT_FALSE(shows(t, "alpha2")) << t.screen();

  // Down past f1/x.txt to the folder f[1].
  t.send_keys({"j", "j"});
  ASSERT_TRUE(t.wait_until([&] { return shows(t, "alpha2") && shows(t, "charlie2"); })) << t.screen();
  EXPECT_FALSE(shows(t, "xray2")) << t.screen();

  // Back up to f1: its diff again, and nothing of f[1].
  t.send_keys({"k", "k"});
  ASSERT_TRUE(t.wait_for_screen("xray2")) << t.screen();
  EXPECT_FALSE(shows(t, "alpha2")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

TEST(PreviewReachInTmux, TheEndOfALineOfTabsIsScrolledTo) {
  test::GitRepo repo("-b main");
  repo.commit_file("t.txt", "a\n", "init");
  repo.sh("printf 'a\\n' > t.txt && for i in $(seq 30); do printf '\\t'; done >> t.txt && printf 'END\\n' >> t.txt");
  GitPids git;
  TmuxSession t = started(repo, git);
  ASSERT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen() << t.file("err");
  EXPECT_FALSE(shows(t, "END")) << t.screen();
  ASSERT_TRUE(focus_preview(t)) << t.screen();
  t.send_keys({"2", "0", "0", "Right"});
  EXPECT_TRUE(t.wait_for_screen("END")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

TEST(PreviewReachInTmux, ADiffLongerThanTheOffsetsReachEndsWithANotice) {
  test::GitRepo repo("-b main");
  repo.commit_file("README", "r\n", "init");
  // An untracked file whose patch passes Git's output limit: far more rows than offsets reach,
  // and the patch is cut.
  repo.sh("awk 'BEGIN { for (i = 0; i < 300000; i++) printf \"%06d 0123456789\\n\", i }' > long.txt");
  GitPids git;
  TmuxSession t = started(repo, git);
  ASSERT_TRUE(t.wait_for_screen("long.txt")) << t.screen() << t.file("err");
  t.send_keys({"j"});
  ASSERT_TRUE(t.wait_for_screen("000000 0123456789")) << t.screen();
  ASSERT_TRUE(focus_preview(t)) << t.screen();

  // Rows 0 and 1 are the file's header and its hunk's; the 65,533 rows shown end at line 65,531.
  t.send_keys({"G"});
  EXPECT_TRUE(t.wait_for_screen("rows not shown: the view reaches 65535 lines at most")) << t.screen();
  EXPECT_TRUE(shows(t, "… patch truncated at 4194304 bytes")) << t.screen();
  EXPECT_TRUE(shows(t, "065530 0123456789")) << t.screen();
  EXPECT_FALSE(shows(t, "065531 0123456789")) << t.screen();

  // Wrapped, the same ending is reached.
  t.send_keys({"g", "g", "z"});
  ASSERT_TRUE(t.wait_until([&] { return shows(t, "000000 0123456789") && !shows(t, "rows not shown"); }))
      << t.screen();
  t.send_keys({"G"});
  EXPECT_TRUE(t.wait_for_screen("rows not shown: the view reaches 65535 lines at most")) << t.screen();
  EXPECT_TRUE(shows(t, "… patch truncated at 4194304 bytes")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

}  // namespace
}  // namespace ovix::shell
