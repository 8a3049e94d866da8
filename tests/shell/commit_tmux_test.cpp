// The real ovix in tmux writing commits and controlling an operation in progress: a commit from
// the composer, the refusal with nothing staged, an amend behind its confirmation, a commit refused
// because the index changed while the composer was open, a message of each kind kept when a hook refuses
// the commit or the amend, the reason Quit gives while a commit runs, and continue, abort and skip from
// the Context pane.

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

// The program's HOME is a fresh folder without a Git identity: the repository carries its own.
// Every editor Git could reach fails, so a Git command that opened one fails too.
TmuxOptions at(const fs::path& repository) {
  // `false` ignores its arguments and exits with status 1, which Git reads as a failed editor. Git
  // tries GIT_EDITOR before the other two, and setting all three leaves no fallback to a real
  // editor.
  return test::options_at(repository, {{"GIT_EDITOR", "false"}, {"EDITOR", "false"}, {"VISUAL", "false"}});
}

// The same, with the `git` recorded.
TmuxOptions at(const fs::path& repository, const test::GitPids& git) {
  auto options = at(repository);
  // PATH joins the editor settings made by the overload above, so a recorded session still fails
  // on an opened editor.
  options.environment.emplace_back("PATH", git.path_variable());
  return options;
}

// A pre-commit hook that refuses every commit and amend.
void refusing_hook(const test::GitRepo& repo) {
  // The doubled backslashes reach the shell's printf as `\n`, which it turns into the line ends of
  // the script. Without the chmod Git would ignore the hook and the commit would go through.
  repo.sh(
      "printf '#!/bin/sh\\necho refused by the hook >&2\\nexit 1\\n' > .git/hooks/pre-commit && "
      "chmod +x .git/hooks/pre-commit");
}

// Written to the repository's own config, so that a commit made by ovix has an author although its
// HOME offers none.
void identity(const test::GitRepo& repo) {
  repo.sh("git config user.name 'Ovix Test' && git config user.email t@e.invalid");
}

// Drops the line ends that Git puts after its output, so "First\n" compares equal to "First". Only
// newlines at the end go; an empty text stays empty.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string subject(const test::GitRepo& repo) { return trimmed(repo.git("log -1 --format=%s")); }

// From a clean Changes pane: an amend of HEAD to `subject`, confirmed, until its SUCCESS shows.
void amend_to(const TmuxSession& t, const std::string& subject) {
  t.send_keys({"A"});
  // A failed ASSERT leaves only this helper, not the test that called it, so callers check the
  // outcome again before they rely on it.
  ASSERT_TRUE(t.wait_for_screen(" Confirm HEAD rewrite ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Operation: amend HEAD")) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen(" Amend HEAD ")) << t.screen();
  // `-l` makes tmux type the text as it is instead of looking up key names in it. Nothing is
  // erased first: a subject of exactly "First" after amending "Frist" needs a composer that opens
  // without the old subject.
  t.send_keys({"-l", subject});
  ASSERT_TRUE(t.wait_for_screen(subject)) << t.screen();
  // Sent only once the typed text is on the screen, so the composer is known to have taken it in.
  t.send_keys({"C-s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · amend HEAD · 0 path(s)")) << t.screen();
}

// Works with a success line or the failure dialog still showing, unlike Escape, which clears those
// before it quits. The exit status has to be 0; otherwise the program's stderr is printed.
void quit(TmuxSession& t) {
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(CommitInTmux, CommitTheStagedFile) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add the new file"});
  ASSERT_TRUE(t.wait_for_screen("Add the new file")) << t.screen();
  t.send_keys({"C-s"});
  // The wait comes before the Git checks below: the commit runs while the screen goes on updating,
  // so reading HEAD straight after C-s could still find the old commit.
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · commit staged changes · 1 path(s)")) << t.screen();
  EXPECT_EQ(subject(repo), "Add the new file");
  EXPECT_EQ(repo.git("status --porcelain"), "");
  // The empty `--format=` removes the commit header, which leaves the changed paths alone. a.txt
  // must not be among them.
  EXPECT_EQ(repo.git("show --name-only --format= HEAD"), "n.txt\n");
  quit(t);
}

TEST(CommitInTmux, NothingStagedOpensNoComposer) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  // The change stays unstaged: a.txt is listed in the pane, yet the index still equals HEAD and
  // there is nothing to commit.
  repo.sh("echo two >> a.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");
  t.send_keys({"c"});
  EXPECT_TRUE(t.wait_for_screen("Commit unavailable: no staged changes.")) << t.screen();
  // Checked after the refusal has appeared. Before that, a missing composer could just mean that
  // the key had not been handled yet.
  EXPECT_EQ(t.screen().find("Commit staged changes"), std::string::npos) << t.screen();
  quit(t);
}

TEST(CommitInTmux, AmendRewritesTheSubjectOnly) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "Frist");
  // The tree id depends on the content alone, the commit id also on the message. A pure reword
  // must therefore keep the first and change the second, and a count of 1 shows that HEAD was
  // replaced and not added to.
  const std::string tree = repo.git("rev-parse HEAD^{tree}");
  const std::string old_head = repo.git("rev-parse HEAD");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  amend_to(t, "First");
  EXPECT_EQ(subject(repo), "First");
  EXPECT_NE(repo.git("rev-parse HEAD"), old_head);
  EXPECT_EQ(repo.git("rev-parse HEAD^{tree}"), tree);
  EXPECT_EQ(repo.git("rev-list --count HEAD"), "1\n");
  quit(t);
}

// After the amend's SUCCESS a refused commit says why, and Escape peels the refusal, then the
// result, and only then quits.
TEST(CommitInTmux, ARefusalAfterAnAmendShowsAndEscapeClearsTheResultBeforeQuitting) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "Frist");
  // Declared before the session, so it is destroyed after it and outlives the program whose PATH
  // it supplies.
  test::GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("Working tree clean.")) << t.screen() << t.file("err");
  amend_to(t, "First");
  const std::string success = "SUCCESS \u00b7 amend HEAD \u00b7 0 path(s)";
  // Asserted again here because a failure inside amend_to does not stop this test, and the Escape
  // steps below mean nothing without a result on the screen.
  ASSERT_TRUE(t.wait_for_screen(success)) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  t.send_keys({"c"});
  EXPECT_TRUE(t.wait_for_screen("Commit unavailable: no staged changes.")) << t.screen();
  t.send_keys({"Escape"});
  // The screen is polled until the text is gone: the redraw follows the key with some delay, so a
  // single look could still find the old line.
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Commit unavailable") == std::string::npos; })) << t.screen();
  EXPECT_TRUE(t.wait_for_screen(success)) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("SUCCESS") == std::string::npos; })) << t.screen();
  // Still running: the status row shows where the user is.
  EXPECT_TRUE(t.wait_for_screen("\u00b7 Changes \u00b7 main")) << t.screen();
  // The session's status file stays empty as long as ovix runs, so this tells a cleared message
  // from a program that has ended.
  EXPECT_TRUE(t.file("status").empty()) << "ovix quit over its result";
  // At rest the next Escape quits, as it always did.
  test::quit_leaving_no_git(t, git, "Escape");
}

// Git's error text on several lines, tabs included, reads on the one message line of the dialog.
TEST(CommitInTmux, AHookRefusalOnSeveralLinesReadsOnOneMessageLine) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  // The hook prints three lines: "hook says no:", then "first" and "reason" with a tab before
  // each, then "second reason" after a tab. The single `\n` ends a script line, while `\\n` and
  // `\\t` are left for the hook's own printf.
  repo.dir().write(".git/hooks/pre-commit",
                   "#!/bin/sh\nprintf 'hook says no:\\n\\tfirst\\treason\\n\\tsecond reason\\n' >&2\nexit 1\n");
  repo.sh("chmod +x .git/hooks/pre-commit");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add n"});
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen(" Mutation failed ")) << t.screen();
  // The line wraps inside the dialog; the stderr lines below it show the tabs escaped.
  EXPECT_TRUE(t.wait_for_screen("Message: Git exited unsuccessfully (Some(1)): hook says no: \u23CE")) << t.screen();
  // U+FFFD is the replacement character; neither the line breaks nor the tabs of the hook's text
  // may be drawn as one.
  EXPECT_EQ(t.screen().find("\uFFFD"), std::string::npos) << t.screen();
  quit(t);
}

TEST(CommitInTmux, IndexChangedWhileTheComposerWasOpen) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  // Kept to show after the failure that HEAD has not moved.
  const std::string head = repo.git("rev-parse HEAD");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add n"});
  ASSERT_TRUE(t.wait_for_screen("Add n")) << t.screen();
  // Another terminal stages a second file.
  repo.sh("echo more > m.txt && git add m.txt");
  // The order matters: m.txt is staged after the composer opened and before this key, so the index
  // no longer matches what the composer was opened on.
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen(" Mutation failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Failure: StaleIdentity")) << t.screen();
  // The message wraps inside the dialog.
  EXPECT_TRUE(t.wait_for_screen("Message: the staged snapshot changed after the commit composer opened;"))
      << t.screen();
  EXPECT_TRUE(t.wait_for_screen("refresh required")) << t.screen();
  EXPECT_EQ(repo.git("rev-parse HEAD"), head);
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Mutation failed") == std::string::npos; })) << t.screen();
  // No `r` is sent here, so the file staged from outside has to appear without a reload by hand.
  EXPECT_TRUE(t.wait_for_screen("m.txt")) << t.screen();
  // The refused commit leaves the index alone: both files are still staged, the user's and the one
  // added meanwhile.
  EXPECT_EQ(repo.git("diff --cached --name-only"), "m.txt\nn.txt\n");
  quit(t);
}

TEST(CommitInTmux, ARefusedCommitKeepsItsMessageUntilOneSucceeds) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt");
  refusing_hook(repo);
  const std::string head = repo.git("rev-parse HEAD");
  test::GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  t.send_keys({"s"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · stage paths · 1 path(s)")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add the new file"});
  // Tab moves from the subject to the body. The `%B` check further down confirms it, with a blank
  // line between the two texts.
  t.send_keys({"Tab"});
  t.send_keys({"-l", "The parser needs it."});
  ASSERT_TRUE(t.wait_for_screen("The parser needs it.")) << t.screen();
  t.send_keys({"C-s"});
  // "Command" is the kind of failure for a Git command that ran and was refused, in contrast to
  // the StaleIdentity of a changed index.
  ASSERT_TRUE(t.wait_for_screen("FAILED · commit staged changes · Command")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("refused by the hook")) << t.screen();
  EXPECT_EQ(repo.git("rev-parse HEAD"), head);
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find("Mutation failed") == std::string::npos; })) << t.screen();
  // Closing the failure dialog must not bring the composer back; the draft stays hidden until `c`
  // asks for it.
  EXPECT_EQ(t.screen().find("The parser needs it."), std::string::npos) << t.screen();

  // The composer opens on what was typed.
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Add the new file")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("The parser needs it.")) << t.screen();

  // Without the hook the same text commits.
  std::filesystem::remove(repo.path() / ".git/hooks/pre-commit");
  // Nothing is typed before this key, so the commit's text can come only from the kept draft.
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · commit staged changes · 1 path(s)")) << t.screen();
  // The body ends with its own newline and `git log` adds another after the entry, hence the two
  // at the end.
  EXPECT_EQ(repo.git("log -1 --format=%B"), "Add the new file\n\nThe parser needs it.\n\n");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  // The next commit starts empty.
  repo.sh("echo more > m.txt && git add m.txt");
  // m.txt was staged outside ovix, so the pane is reloaded before the composer opens on it.
  t.send_keys({"r"});
  ASSERT_TRUE(t.wait_for_screen("m.txt")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  EXPECT_EQ(t.screen().find("The parser needs it."), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Add the new file"), std::string::npos) << t.screen();
  t.send_keys({"C-c"});
  // The composer has to be gone before the quit key is sent, or the key could go to the composer
  // instead.
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find("Commit staged changes") == std::string::npos; }))
      << t.screen();
  test::quit_leaving_no_git(t, git);
}

// A hook refuses the commit and its draft is kept; `3` `x` on the current branch is refused over
// the failed commit. Escape takes one of them away per press, and ovix runs on until nothing is
// left: the draft is still there, and only then does Escape quit.
TEST(CommitInTmux, EscapeClearsARefusalBeforeItQuitsAndTheDraftOutlivesIt) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  refusing_hook(repo);
  test::GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add the new file"});
  ASSERT_TRUE(t.wait_for_screen("Add the new file")) << t.screen();
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen("refused by the hook")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  t.send_keys({"3"});
  // The corner glyph ties the match to the top border of a pane. The bare word also occurs in the
  // status row, as the check for "· Branches ·" below shows.
  ASSERT_TRUE(t.wait_for_screen("\u256d Branches ")) << t.screen();
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for_screen("The current branch cannot be deleted.")) << t.screen();
  // Two things are on the screen now, the failure dialog and the refused deletion. This press may
  // take away the dialog only; the next one takes the refusal.
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Mutation failed") == std::string::npos; })) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("cannot be deleted") == std::string::npos; })) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("\u00b7 Branches \u00b7 main")) << t.screen();
  EXPECT_TRUE(t.file("status").empty()) << "ovix quit over a message";

  t.send_keys({"1"});
  ASSERT_TRUE(t.wait_for_screen("\u256d Changes ")) << t.screen();
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Add the new file")) << t.screen();
  t.send_keys({"C-c"});
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find("Commit staged changes") == std::string::npos; }))
      << t.screen();
  // Quits with Escape and not `q`: that works only if the closed composer left nothing more to
  // clear, and the kept draft must not count as such.
  test::quit_leaving_no_git(t, git, "Escape");
}

// A hook refuses the commit, then the amend: each composer reopens on its own text.
TEST(CommitInTmux, ARefusedAmendKeepsTheRefusedCommitsMessage) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  refusing_hook(repo);
  const std::string head = repo.git("rev-parse HEAD");
  test::GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  // Returns the result of the wait instead of asserting, so that a failed ASSERT at the call ends
  // the test itself and prints the screen.
  const auto closed = [&](const std::string& title) {
    return t.wait_until([&] { return t.screen().find(title) == std::string::npos; });
  };

  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Add the new file"});
  t.send_keys({"Tab"});
  t.send_keys({"-l", "The parser needs it, and this line says why at length."});
  // Waits for the end of the body, which is typed last, so the whole text has arrived before C-s.
  ASSERT_TRUE(t.wait_for_screen("says why at length.")) << t.screen();
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen("FAILED · commit staged changes · Command")) << t.screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(closed("Mutation failed")) << t.screen();

  t.send_keys({"A"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm HEAD rewrite ")) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen(" Amend HEAD ")) << t.screen();
  t.send_keys({"-l", "Reword the first commit"});
  ASSERT_TRUE(t.wait_for_screen("Reword the first commit")) << t.screen();
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen("FAILED · amend HEAD · Command")) << t.screen();
  t.send_keys({"Escape"});
  ASSERT_TRUE(closed("Mutation failed")) << t.screen();
  // Covers both refusals: neither the commit nor the amend moved HEAD.
  EXPECT_EQ(repo.git("rev-parse HEAD"), head);

  // The commit's draft outlived the refused amend, and the amend keeps its own.
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Add the new file")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("says why at length.")) << t.screen();
  // Each composer is checked for the other's text as well as its own, since one draft shared by
  // both would otherwise go unnoticed.
  EXPECT_EQ(t.screen().find("Reword the first commit"), std::string::npos) << t.screen();
  t.send_keys({"C-c"});
  ASSERT_TRUE(closed(" Commit staged changes ")) << t.screen();
  // A kept draft does not skip the confirmation: the amend composer is reached through `y` again.
  t.send_keys({"A"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm HEAD rewrite ")) << t.screen();
  t.send_keys({"y"});
  ASSERT_TRUE(t.wait_for_screen(" Amend HEAD ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Reword the first commit")) << t.screen();
  EXPECT_EQ(t.screen().find("Add the new file"), std::string::npos) << t.screen();
  t.send_keys({"C-c"});
  ASSERT_TRUE(closed(" Amend HEAD ")) << t.screen();
  test::quit_leaving_no_git(t, git);
}

TEST(CommitInTmux, QuitWhileTheCommitRunsSaysWhyAndQuitsAfter) {
  test::GitRepo repo("-b main");
  identity(repo);
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo new > n.txt && git add n.txt");
  // The hook holds the commit until the test lets it go.
  const auto go = repo.path() / "go";
  // The path is quoted inside the script and absolute, so the hook finds the file from any folder.
  // It looks every 0.05 seconds, and once the file exists the loop ends with status 0, which lets
  // the commit proceed.
  repo.sh("printf '#!/bin/sh\\nwhile [ ! -e \"%s\" ]; do sleep 0.05; done\\n' '" + go.string() +
          "' > .git/hooks/pre-commit && chmod +x .git/hooks/pre-commit");
  test::GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("n.txt")) << t.screen() << t.file("err");
  t.send_keys({"c"});
  ASSERT_TRUE(t.wait_for_screen(" Commit staged changes ")) << t.screen();
  t.send_keys({"-l", "Held"});
  t.send_keys({"C-s"});
  ASSERT_TRUE(t.wait_for_screen("RUNNING · commit staged changes")) << t.screen();
  // Escape is tried before each quit key and must neither end ovix nor lose the RUNNING line. On
  // the second pass it follows the refusal that `q` brought up.
  for (const char* key : {"q", "C-c"}) {
    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for_screen("RUNNING · commit staged changes")) << t.screen();
    t.send_keys({key});
    EXPECT_TRUE(t.wait_for_screen("A repository change is still running; quit again when it ends.")) << t.screen();
  }
  EXPECT_TRUE(t.file("status").empty()) << "ovix quit while the commit ran";
  // Releases the hook; until here the commit could not finish, so the checks above do not depend
  // on timing.
  repo.sh("touch go");
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · commit staged changes · 1 path(s)")) << t.screen();
  // The refusal ends with the commit it spoke of and must not linger beside the success line.
  EXPECT_EQ(t.screen().find("still running"), std::string::npos) << t.screen();
  EXPECT_EQ(subject(repo), "Held");
  test::quit_leaving_no_git(t, git);
}

// `git <command> other` stops on a conflict in c.txt.
void conflict_with_other(const test::GitRepo& repo, const std::string& command) {
  // Comes first because the plain `git commit` calls below need an author. Both branches then
  // change the only line of c.txt, from "base" to "theirs" and to "ours", which Git cannot merge
  // by itself.
  identity(repo);
  repo.sh("echo base > c.txt && git add c.txt && git commit -q -m base");
  repo.sh("git checkout -q -b other && echo theirs > c.txt && git commit -q -am theirs");
  repo.sh("git checkout -q main && echo ours > c.txt && git commit -q -am ours");
  // Git exits with an error when it stops on the conflict. That is the wanted state here, so `||
  // true` turns it into success.
  repo.sh("git " + command + " other >/dev/null 2>&1 || true");
}

TEST(OperationInTmux, ContinueARebaseWithoutAnEditor) {
  test::GitRepo repo("-b main");
  conflict_with_other(repo, "rebase");
  // Git keeps a stopped rebase in one of these two folders, depending on its backend. Either one
  // proves that the setup did stop halfway.
  ASSERT_TRUE(fs::exists(repo.path() / ".git/rebase-merge") || fs::exists(repo.path() / ".git/rebase-apply"));
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("[both modified]")) << t.screen() << t.file("err");
  // Resolved and staged outside, then reloaded.
  repo.sh("echo resolved > c.txt && git add c.txt");
  t.send_keys({"r"});
  // The marker disappears once the reload has seen the resolved index, so `C` is not pressed on an
  // outdated view.
  ASSERT_TRUE(t.wait_until([&] { return t.screen().find("[both modified]") == std::string::npos; })) << t.screen();
  t.send_keys({"3"});
  ASSERT_TRUE(t.wait_for_screen("rebase in progress · C continue")) << t.screen();
  t.send_keys({"C"});
  // Continuing a rebase normally opens an editor for the message. Every editor in this session
  // fails, so success means that none was needed.
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · continue rebase · 0 path(s)")) << t.screen();
  EXPECT_FALSE(fs::exists(repo.path() / ".git/rebase-merge"));
  EXPECT_FALSE(fs::exists(repo.path() / ".git/rebase-apply"));
  // Newest first: "ours" was replayed on top of "theirs" with its message unchanged, and there is
  // no merge commit.
  EXPECT_EQ(repo.git("log --format=%s"), "ours\ntheirs\nbase\n");
  EXPECT_EQ(repo.sh("cat c.txt"), "resolved\n");
  quit(t);
}

TEST(OperationInTmux, MergeSkipIsRefusedAndAbortAsksFirst) {
  test::GitRepo repo("-b main");
  conflict_with_other(repo, "merge");
  // Git keeps MERGE_HEAD for as long as a merge is unfinished, so the file serves below to tell a
  // declined abort from a completed one.
  ASSERT_TRUE(fs::exists(repo.path() / ".git/MERGE_HEAD"));
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("[both modified]")) << t.screen() << t.file("err");
  // Outside the Context pane the keys do nothing.
  t.send_keys({"X"});
  // Sent after `X`, and keys are handled in order: once the merge line shows, `X` has been dealt
  // with and the missing confirmation means something.
  t.send_keys({"3"});
  ASSERT_TRUE(t.wait_for_screen("merge in progress")) << t.screen();
  EXPECT_EQ(t.screen().find("Confirm operation abort"), std::string::npos) << t.screen();

  t.send_keys({"S"});
  EXPECT_TRUE(t.wait_for_screen("skip is not available while merge is in progress.")) << t.screen();

  // Declined, then confirmed.
  t.send_keys({"X"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm operation abort ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Abort the in-progress merge. Git may restore index and worktree state."))
      << t.screen();
  t.send_keys({"n"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Confirm operation abort") == std::string::npos; }))
      << t.screen();
  EXPECT_TRUE(fs::exists(repo.path() / ".git/MERGE_HEAD"));
  t.send_keys({"X"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm operation abort ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · abort merge · 0 path(s)")) << t.screen();
  EXPECT_FALSE(fs::exists(repo.path() / ".git/MERGE_HEAD"));
  // The abort restores the version of main, without conflict markers, and the empty status below
  // shows that the index is back too.
  EXPECT_EQ(repo.sh("cat c.txt"), "ours\n");
  EXPECT_EQ(repo.git("status --porcelain"), "");
  quit(t);
}

}  // namespace
}  // namespace ovix::shell
