// The real ovix in tmux showing prepared diffs: the Preview's title and rows, the three caches
// answering when the selection comes back or only the layout changes, one diff job at a time
// while the selection runs ahead, failures shown in the Preview, a start in a subfolder, and
// hunks staged from the Preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxOptions;
using test::TmuxSession;

TmuxOptions at(const fs::path& start) { return test::options_at(start); }

void quit(TmuxSession& t) {
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

// The "diff prepared" lines of the log, in order.
std::vector<std::string> prepared_lines(const TmuxSession& t) {
  std::vector<std::string> lines;
  const std::string log = t.file("ovix.log");
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    if (line.find("diff prepared") != std::string::npos) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

std::string hits(bool diff, bool syntax, bool presentation) {
  auto word = [](bool b) { return b ? std::string("true") : std::string("false"); };
  return "diff_cache_hit=" + word(diff) + " syntax_cache_hit=" + word(syntax) +
         " presentation_cache_hit=" + word(presentation);
}

TEST(DiffsInTmux, ThePreviewShowsTheDiffAndTheCachesAnswerAgain) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\ntwo\nthree\n", "init");
  repo.commit_file("b.txt", "bee\n", "second");
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt && echo more >> b.txt");
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Diff · worktree · patch · unified ")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("1 1 │ one")) << t.screen();
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 1; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[0], hits(false, false, false))) << prepared_lines(t)[0];

  // To b.txt and back: a.txt's diff comes from all three caches.
  t.send_keys({"j"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 2; })) << t.file("ovix.log");
  t.send_keys({"k"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 3; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[2], hits(true, true, true))) << prepared_lines(t)[2];

  // Only the layout changes: the rows are built again from the cached diff and syntax.
  t.send_keys({"i"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 4; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[3], hits(true, true, false))) << prepared_lines(t)[3];
  EXPECT_TRUE(t.wait_for_screen("intraline")) << t.screen();

  // A reload is a new context: nothing is reused.
  t.send_keys({"r"});
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 5; })) << t.file("ovix.log");
  EXPECT_TRUE(has(prepared_lines(t)[4], hits(false, false, false))) << prepared_lines(t)[4];

  quit(t);
}

bool shows(const TmuxSession& t, const std::string& text) { return has(t.screen(), text); }

// A Git first in PATH that hands every command to the real one, except that `git diff` first runs
// `on_diff` (shell lines; $B is the fake's folder).
struct DiffGit {
  test::TempDir bin;

  explicit DiffGit(const std::string& on_diff) {
    test::write_script(bin, "git",
                       "B=" + test::shell_quote(bin.path().string()) + "\ncase \" $* \" in *\" diff \"*)\n" + on_diff +
                           "\n;;\nesac\nexec " + test::real_git() + " \"$@\"\n");
  }
  // Holds a `diff` whose arguments match `pattern` until release() and records it in $B/diffs;
  // a held `diff` that starts while an earlier one is still alive is noted in $B/overlap.
  static DiffGit holding(const std::string& pattern) {
    return DiffGit("case \"$*\" in " + pattern +
                   ")\n"
                   "  echo \"$$ $*\" >> $B/diffs\n"
                   "  for p in $(cat $B/held 2>/dev/null); do\n"
                   "    if kill -0 $p 2>/dev/null; then echo \"$$ with $p\" >> $B/overlap; fi\n"
                   "  done\n"
                   "  echo $$ >> $B/held\n"
                   "  while [ ! -e $B/release ]; do sleep 0.02; done;;\n"
                   "esac");
  }
  TmuxOptions options(const fs::path& start) const {
    TmuxOptions options = at(start);
    options.environment.emplace_back("PATH", bin.path().string() + ":" + std::getenv("PATH"));
    return options;
  }
  void release() const { bin.write("release", ""); }
  std::string file(const std::string& name) const { return fs::exists(bin / name) ? bin.read(name) : ""; }
  std::vector<int> held() const { return test::read_pids(bin / "held"); }
  // The held `diff` commands in start order, each "PID ARGS".
  std::vector<std::string> diffs() const {
    std::vector<std::string> lines;
    const std::string text = file("diffs");
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
};

TEST(DiffsInTmux, ASelectionRunningAheadWaitsForTheHeldDiffAndShowsTheLastFile) {
  test::GitRepo repo("-b main");
  repo.sh("for i in 1 2 3 4 5 6; do printf 'one\\ntwo\\nthree\\n' > f$i.txt; done && git add . && git commit -qm init && "
          "for i in 1 2 3 4 5 6; do printf 'one\\nfile%s\\nthree\\n' $i > f$i.txt; done");
  const DiffGit git = DiffGit::holding("*");
  TmuxSession t(git.options(repo.path()));
  ASSERT_TRUE(t.wait_until([&] { return git.held().size() == 1; })) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen(" · loading… ")) << t.screen();

  // Five quick moves: the held diff is cancelled, and only the newest selection starts a diff,
  // once the cancelled one has answered.
  t.send_keys({"j", "j", "j", "j", "j"});
  ASSERT_TRUE(t.wait_until([&] { return git.diffs().size() >= 2; })) << git.file("diffs") << t.screen();
  EXPECT_TRUE(has(git.diffs()[0], "f1.txt")) << git.diffs()[0];
  EXPECT_TRUE(has(git.diffs()[1], "f6.txt")) << git.diffs()[1];
  EXPECT_FALSE(t.wait_until([&] { return git.diffs().size() > 2; }, std::chrono::milliseconds(500)))
      << git.file("diffs");
  EXPECT_EQ(git.file("overlap"), "");

  git.release();
  EXPECT_TRUE(t.wait_for_screen("f6.txt · modified")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("2 │ file6")) << t.screen();
  EXPECT_EQ(git.diffs().size(), 2U) << git.file("diffs");
  EXPECT_EQ(git.file("overlap"), "");
  ASSERT_TRUE(t.wait_until([&] { return prepared_lines(t).size() == 1; })) << t.file("ovix.log");
  quit(t);
}

TEST(DiffsInTmux, AMalformedPatchShowsWhyTheDiffIsUnavailable) {
  test::GitRepo repo("-b main");
  repo.commit_file("a.txt", "one\n", "init");
  repo.sh("echo two >> a.txt");
  const DiffGit git("printf 'diff --git a/a.txt b/a.txt\\n--- a/a.txt\\n+++ b/a.txt\\n@@ broken\\n'; exit 0");
  TmuxSession t(git.options(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Diff unavailable")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Git returned a malformed patch: malformed hunk header")) << t.screen();
  quit(t);
}

// A working-tree file of 10 GiB (sparse, so it costs no disk) is refused by its size: the notice
// shows while nothing reads the file, no Git is ever given its path, and the next file's diff
// follows at once.
TEST(DiffsInTmux, AHugeFileIsRefusedByItsSizeUnread) {
  test::GitRepo repo("-b main");
  repo.commit_file("d.txt", "small\n", "init");
  repo.commit_file("e.txt", "e\n", "second");
  repo.sh("truncate -s 10G d.txt && echo more >> e.txt");
  test::GitPids git;
  TmuxSession t(test::options_at(repo.path(), git));
  EXPECT_TRUE(t.wait_for_screen("\"d.txt\" is too large to preview (10 GiB)")) << t.screen() << t.file("err");
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("e.txt \u00b7 modified")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("more")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  for (const auto& call : git.calls()) {
    EXPECT_EQ(std::ranges::find(call, "d.txt"), call.end()) << testing::PrintToString(call);
  }
  test::quit_leaving_no_git(t, git);
}

TEST(DiffsInTmux, StartedInASubfolderTheDiffIsOfTheWholeWorktree) {
  test::GitRepo repo("-b main");
  repo.commit_file("sub/x.txt", "one\ntwo\n", "init");
  repo.sh("printf 'one\\nsecond\\n' > sub/x.txt");
  TmuxSession t(at(repo.path() / "sub"));
  ASSERT_TRUE(t.wait_for_screen("x.txt · modified")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("2 │ second")) << t.screen();
  quit(t);
}

// A repository with a.txt and b.txt modified, for the fault hooks.
const test::GitRepo& two_modified_files() {
  static const test::GitRepo* repo = [] {
    auto* r = new test::GitRepo("-b main");
    r->commit_file("a.txt", "one\n", "init");
    r->commit_file("b.txt", "bee\n", "second");
    r->sh("echo two >> a.txt && echo more >> b.txt");
    return r;
  }();
  return *repo;
}

// ovix on two_modified_files() with the fault hook `fault`.
TmuxOptions with_fault(const std::string& fault) {
  TmuxOptions options = at(two_modified_files().path());
  options.environment.emplace_back("OVIX_FAULT", fault);
  return options;
}

TEST(DiffsInTmux, AThrowingDiffJobShowsItsFailureAndTheNextFileStillLoads) {
#ifndef OVIX_FAULT_HOOKS
  GTEST_SKIP() << "built without the fault hooks";
#endif
  TmuxSession t(with_fault("job-throw:diff"));
  ASSERT_TRUE(t.wait_for_screen("background job failed: injected fault")) << t.screen() << t.file("err");
  EXPECT_TRUE(shows(t, "Diff unavailable")) << t.screen();
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("b.txt · modified")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("2 │ more")) << t.screen();
  EXPECT_FALSE(shows(t, "background job failed")) << t.screen();
  quit(t);
}

TEST(DiffsInTmux, APoisonedCacheFailsLaterDiffsAndTheProgramRunsOn) {
#ifndef OVIX_FAULT_HOOKS
  GTEST_SKIP() << "built without the fault hooks";
#endif
  TmuxSession t(with_fault("diff-cache-poison"));
  // The job that broke the lock answers with its own failure.
  ASSERT_TRUE(t.wait_for_screen("background job failed: injected fault")) << t.screen() << t.file("err");
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("diff cache is unavailable: poisoned lock: another task failed inside")) << t.screen();
  t.send_keys({"k"});
  EXPECT_TRUE(t.wait_until([&] { return !shows(t, "background job failed"); })) << t.screen();
  // The first file's diff is asked for again; its answer can still be loading.
  EXPECT_TRUE(t.wait_for_screen("diff cache is unavailable: poisoned lock: another task failed inside")) << t.screen();
  // Everything else goes on: History loads, and the program quits normally.
  t.send_keys({"2"});
  EXPECT_TRUE(t.wait_for_screen("second")) << t.screen();
  quit(t);
}

// 10,000 lines of C++, every twentieth one changed when `edited`.
std::string cpp_source(bool edited) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    const bool changed = edited && i % 20 == 0;
    text += "int f" + std::to_string(i) + "(int x) { return x " + (changed ? "* " : "+ ") + std::to_string(i) +
            "; }  // step\n";
  }
  return text;
}

TEST(DiffsInTmux, TheCursorMovesAtOnceWhileALargeDiffIsPrepared) {
  test::GitRepo repo("-b main");
  repo.commit_file("big.cpp", cpp_source(false), "init");
  repo.commit_file("small.txt", "one\n", "second");
  repo.dir().write("big.cpp", cpp_source(true));
  repo.sh("echo two >> small.txt");
  const DiffGit git = DiffGit::holding("*big.cpp*");
  TmuxSession t(git.options(repo.path()));
  ASSERT_TRUE(t.wait_until([&] { return git.held().size() == 1; })) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_screen(" · loading… ")) << t.screen();

  // Both moves are drawn while big.cpp's diff is in preparation.
  t.send_keys({"j"});
  EXPECT_TRUE(t.wait_for_screen("small.txt · modified")) << t.screen();
  EXPECT_FALSE(shows(t, " · loading… ")) << t.screen();
  t.send_keys({"k"});
  ASSERT_TRUE(t.wait_until([&] { return git.held().size() == 2; })) << git.file("diffs");
  EXPECT_TRUE(t.wait_until([&] { return shows(t, " · loading… ") && !shows(t, "small.txt · modified"); }))
      << t.screen();
  EXPECT_TRUE(test::process_alive(git.held()[1]));

  // Released, the real diff is highlighted on the job's thread and shown.
  git.release();
  EXPECT_TRUE(t.wait_for_screen("big.cpp · modified")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Change 1 of ")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return !shows(t, " · loading… "); })) << t.screen();
  quit(t);
}

// Forty numbered lines with a change at line 3, another at 20 and a whitespace-only one at 35.
const std::string kNumbered = [] {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += std::to_string(i) + "\n";
  return text;
}();

TEST(DiffsInTmux, HunksAreStagedFromThePreviewOnlyWhenExact) {
  test::GitRepo repo("-b main");
  repo.commit_file("n.txt", kNumbered, "init");
  repo.sh("sed -i 's/^3$/three/; s/^20$/twenty/; s/^35$/35   /' n.txt");
  TmuxSession t(at(repo.path()));
  ASSERT_TRUE(t.wait_for_screen("Change 1 of 3")) << t.screen() << t.file("err");
  t.send_keys({"l"});
  ASSERT_TRUE(t.wait_for_screen("] Next hunk")) << t.screen();

  // Whitespace ignored: the hunks are for reading only, and the exact diff comes back.
  t.send_keys({"w"});
  ASSERT_TRUE(t.wait_for_screen("Change 1 of 2")) << t.screen();
  EXPECT_TRUE(shows(t, " · ⚠ WS IGNORED ")) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("whitespace-filtered hunks are review-only; select an exact hunk")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 3")) << t.screen();
  EXPECT_FALSE(shows(t, "WS IGNORED")) << t.screen();
  EXPECT_EQ(repo.git("diff --cached"), "");

  // The second hunk alone is staged.
  t.send_keys({"]", "s"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · stage exact hunks · 1 path(s)")) << t.screen();
  const std::string staged = repo.git("diff --cached -U0 n.txt");
  EXPECT_TRUE(has(staged, "\n-20\n+twenty\n")) << staged;
  EXPECT_FALSE(has(staged, "three")) << staged;
  EXPECT_FALSE(has(staged, "35")) << staged;
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 2")) << t.screen();
  quit(t);
}

}  // namespace
}  // namespace ovix::shell
