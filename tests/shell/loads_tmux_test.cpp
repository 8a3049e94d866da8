// The real ovix in tmux loading a live repository on background threads: what appears, that the
// screen never waits on Git, single flight, quitting while Git hangs, a failing job, remotes and
// the configuration jobs.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using test::TmuxOptions;
using test::TmuxSession;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A repository on `main` with one commit "init", a second branch, a tag, a stash, a remote and a
// new file a.txt.
const test::GitRepo& live_repository() {
  static const test::GitRepo* repo = [] {
    auto* r = new test::GitRepo("-b main");
    r->commit_file("README.md", "hello\n", "init");
    r->sh(
        "git branch feature-x && git tag v1 && echo more >> README.md && git stash -q && "
        "git remote add origin 'https://user:secret@example.com/team/r.git?token=abc' && echo a > a.txt");
    return r;
  }();
  return *repo;
}

// Sends `key` and waits for `text`; digits wait a few ticks for a second digit first.
void press_and_wait(TmuxSession& t, const std::string& key, const std::string& text) {
  t.send_keys({key});
  EXPECT_TRUE(t.wait_for_screen(text)) << key << " -> " << text << "\n" << t.screen();
}

TEST(LoadsInTmux, ALiveRepositoryLoadsEveryRoute) {
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("a.txt")) << t.screen();
  press_and_wait(t, "2", "init");
  press_and_wait(t, "3", "feature-x");
  press_and_wait(t, "4", "v1");
  press_and_wait(t, "5", "origin");
  EXPECT_TRUE(t.wait_for_screen("https://example.com/team/r.git")) << t.screen();
  const std::string remotes = t.screen();
  EXPECT_FALSE(contains(remotes, "secret")) << remotes;
  EXPECT_FALSE(contains(remotes, "token")) << remotes;
  press_and_wait(t, "6", "stash@{0}");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, OutsideARepositoryAndACleanRepository) {
  test::TempDir outside;
  test::GitRepo clean;
  clean.commit_file("README.md", "hello\n", "init");
  struct Case {
    fs::path path;
    std::vector<std::string> texts;
  } cases[] = {
      {outside.path(), {"Not inside a Git repository.", "Press r to retry."}},
      {clean.path(), {"Working tree clean."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    TmuxOptions options;
    options.arguments = {c.path.string()};
    TmuxSession t(options);
    for (const auto& text : c.texts) EXPECT_TRUE(t.wait_for_screen(text)) << text << "\n" << t.screen();
    t.send_keys({"q"});
    EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  }
}

// A Git first in PATH that records every start, holds every `status` until `release` exists, and
// notes a `status` that starts while an earlier held one is still alive, and any start before
// the first frame was logged.
struct FakeGit {
  test::TempDir bin;
  fs::path record = bin / "record";

  FakeGit() {
    const std::string b = bin.path().string();
    test::write_script(bin, "git",
                       "if [ -z \"$OVIX_LOG\" ] || ! grep -q 'first frame rendered' \"$OVIX_LOG\" 2>/dev/null; then\n"
                       "  echo \"$*\" >> " +
                           b +
                           "/early\n"
                           "fi\n"
                           "echo \"$$ $*\" >> " +
                           b +
                           "/record\n"
                           "case \" $* \" in *\" status \"*)\n"
                           "  for p in $(cat " +
                           b +
                           "/held 2>/dev/null); do\n"
                           "    if kill -0 $p 2>/dev/null; then echo \"$$ with $p\" >> " +
                           b +
                           "/overlap; fi\n"
                           "  done\n"
                           "  echo $$ >> " +
                           b +
                           "/held\n"
                           "  while [ ! -e " +
                           b +
                           "/release ]; do sleep 0.05; done;;\n"
                           "esac\n"
                           "exec " +
                           test::real_git() + " \"$@\"\n");
  }
  TmuxOptions options(const fs::path& repository) const {
    TmuxOptions options;
    options.arguments = {repository.string()};
    options.environment.emplace_back("PATH", bin.path().string() + ":" + std::getenv("PATH"));
    return options;
  }
  void release() const { bin.write("release", ""); }
  std::vector<int> held() const { return test::read_pids(bin / "held"); }
  std::vector<int> started() const {
    std::vector<int> pids;
    std::string text = bin.read("record");
    for (std::size_t at = 0; at < text.size();) {
      auto end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      pids.push_back(std::atoi(text.substr(at, end - at).c_str()));
      at = end + 1;
    }
    return pids;
  }
  std::string file(const std::string& name) const { return fs::exists(bin / name) ? bin.read(name) : ""; }
};

TEST(LoadsInTmux, TheScreenNeverWaitsOnGitAndABurstOfRefreshesRunsOneStatusAtATime) {
  FakeGit git;
  TmuxSession t(git.options(live_repository().path()));
  ASSERT_TRUE(t.wait_until([&] { return !git.held().empty(); })) << t.screen() << t.file("err");
  // The first frame is up while `status` has not answered.
  EXPECT_TRUE(t.wait_for_screen("Discovering repository")) << t.screen();
  for (const std::string tab : {"Changes", "History", "Branches", "Tags", "Remotes", "Stashes"}) {
    EXPECT_TRUE(contains(t.screen(), tab)) << tab;
  }
  EXPECT_EQ(git.file("early"), "");

  // Keys are served meanwhile: the palette opens and closes, Tab moves the route.
  press_and_wait(t, "?", "Quit");
  const std::string palette = t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen() != palette; })) << t.screen();
  const std::string before_tab = t.screen();
  t.send_keys({"Tab"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen() != before_tab; })) << t.screen();

  // A burst of refreshes: each held `status` is cancelled before the next one starts.
  for (int i = 0; i < 6; ++i) {
    t.send_keys({"r"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // Each refresh cancelled the held one; the newest waiting request then started its own.
  EXPECT_TRUE(t.wait_until([&] { return git.held().size() >= 2; })) << git.file("record");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(git.file("overlap"), "");
  git.release();
  t.send_keys({"BTab"});
  EXPECT_TRUE(t.wait_until([&] { return contains(t.screen(), " Changes · main "); })) << t.screen();
  EXPECT_EQ(git.file("overlap"), "");
  EXPECT_EQ(git.file("early"), "");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, HistoryAndTheContextListsShowWhileTheStatusIsStillRead) {
  FakeGit git;
  TmuxSession t(git.options(live_repository().path()));
  ASSERT_TRUE(t.wait_until([&] { return !git.held().empty(); })) << t.screen() << t.file("err");
  // Every route but Changes fills while `status` is held.
  press_and_wait(t, "2", "init");
  press_and_wait(t, "3", "feature-x");
  press_and_wait(t, "5", "origin");
  press_and_wait(t, "6", "stash@{0}");
  press_and_wait(t, "1", "Discovering repository");
  EXPECT_FALSE(contains(t.screen(), "a.txt")) << t.screen();
  EXPECT_FALSE(git.held().empty());
  git.release();
  EXPECT_TRUE(t.wait_for_screen("a.txt")) << t.screen();
  press_and_wait(t, "2", "init");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(test::survivors(git.started()), std::vector<int>{});
}

// Moved to History at the first frame, the first page is read beside the load, not after it: the
// Git that looks for the working tree's root here waits (up to 10 s) for a `log` to have started,
// and the page is on screen long before that, as is the load after it.
TEST(LoadsInTmux, HistoryAtTheFirstFrameReadsItsPageBesideTheRootLookup) {
  test::TempDir bin;
  const std::string started = test::shell_quote((bin / "log-started").native());
  test::write_script(bin, "git",
                     "case \"$4 $5\" in\n"
                     "  'log '*) : > " +
                         started +
                         " ;;\n"
                         "  'rev-parse --is-inside-work-tree')\n"
                         "    i=0; while [ ! -e " +
                         started +
                         " ]; do\n"
                         "      i=$((i+1)); [ $i -gt 1000 ] && { echo 'no log yet' >&2; exit 3; }\n"
                         "      sleep 0.01; done ;;\n"
                         "esac\n"
                         "exec " +
                         test::real_git() + " \"$@\"\n");
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  options.environment.emplace_back("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("Discovering repository")) << t.screen() << t.file("err");
  t.send_keys({"Tab"});
  EXPECT_TRUE(t.wait_until([&] { return contains(t.screen(), "init"); }, std::chrono::seconds(8))) << t.screen();
  t.send_keys({"BTab"});
  EXPECT_TRUE(t.wait_until([&] { return contains(t.screen(), " Changes · main "); }, std::chrono::seconds(8)))
      << t.screen();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

// The lines of a record of Git calls (one per line) that read a list: the history page, the refs,
// the stashes, the remotes.
std::vector<std::string> reads_of_lists(const std::string& record) {
  std::vector<std::string> reads;
  for (std::size_t at = 0; at < record.size();) {
    auto end = record.find('\n', at);
    if (end == std::string::npos) end = record.size();
    const std::string line = record.substr(at, end - at) + " ";
    at = end + 1;
    for (const std::string word : {" log ", " for-each-ref ", " stash ", " remote "}) {
      if (contains(line, word)) reads.push_back(line);
    }
  }
  return reads;
}

// On Changes, nothing reads a list beside the status: every Git the lists start would slow the
// status down. They are read once the status is in.
TEST(LoadsInTmux, SeenFromChangesTheListsWaitForTheStatus) {
  FakeGit git;
  TmuxSession t(git.options(live_repository().path()));
  ASSERT_TRUE(t.wait_until([&] { return !git.held().empty(); })) << t.screen() << t.file("err");
  const auto list_reads = [&] { return reads_of_lists(git.file("record")); };
  // Time enough for the reads the discovery's answers would start.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(contains(t.screen(), "Discovering repository")) << t.screen();
  EXPECT_EQ(list_reads(), std::vector<std::string>{}) << git.file("record");
  git.release();
  EXPECT_TRUE(t.wait_for_screen("a.txt")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return list_reads().size() >= 4; })) << git.file("record");
  press_and_wait(t, "2", "init");
  press_and_wait(t, "3", "feature-x");
  press_and_wait(t, "5", "origin");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(test::survivors(git.started()), std::vector<int>{});
}

// The lists the installed load asks for wait for the preview it asked for first: their Git reads
// start once the preview's is done (or a key is pressed, or their short wait is over), not beside it.
TEST(LoadsInTmux, TheListsWaitForThePreviewOnScreen) {
  test::GitRepo repo("-b main");
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("git branch feature-x && echo more >> README.md");
  test::TempDir bin;
  const std::string b = bin.path().string();
  // Records each call with the time it started, and the time the status ended (before ovix can
  // see it end). A diff waits for `release`.
  test::write_script(bin, "git",
                     "echo \"$(date +%s.%N) $$ $*\" >> " + b + "/record\n"
                     "case \" $* \" in\n"
                     "  *\" status \"*) " + test::real_git() + " \"$@\"; code=$?\n"
                     "    date +%s.%N >> " + b + "/status-ended; exit $code;;\n"
                     "  *\" diff \"*) while [ ! -e " + b + "/release ]; do sleep 0.02; done;;\n"
                     "esac\n"
                     "exec " + test::real_git() + " \"$@\"\n");
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  options.environment.emplace_back("PATH", b + ":" + std::getenv("PATH"));
  const auto list_reads = [&] { return reads_of_lists(fs::exists(bin / "record") ? bin.read("record") : ""); };
  TmuxSession t(options);
  EXPECT_TRUE(t.wait_for_screen("README.md")) << t.screen() << t.file("err");
  // Their wait is short: a preview that takes long does not keep them from being read.
  ASSERT_TRUE(t.wait_until([&] { return list_reads().size() >= 4; })) << bin.read("record");
  EXPECT_FALSE(fs::exists(bin / "release"));
  // But they were not read beside the held preview until that wait was over: each started at least
  // 250 ms after the load was in, which was after the status ended. (Read at once, they would start
  // within a few milliseconds of it.) A slow machine only starts them later.
  const double status_ended = std::stod(bin.read("status-ended"));
  for (const std::string& read : list_reads()) {
    EXPECT_GE(std::stod(read), status_ended + 0.22) << read << "\n" << bin.read("record");
  }
  bin.write("release", "");
  EXPECT_TRUE(t.wait_for_screen("Change 1 of 1")) << t.screen();
  press_and_wait(t, "2", "init");
  press_and_wait(t, "3", "feature-x");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  // No Git it started lives on.
  std::vector<int> started;
  std::istringstream record(bin.read("record"));
  for (std::string line; std::getline(record, line);) {
    const auto space = line.find(' ');
    started.push_back(std::atoi(line.c_str() + (space == std::string::npos ? 0 : space + 1)));
  }
  EXPECT_EQ(test::survivors(started), std::vector<int>{});
}

// `count` empty untracked files u/d100/f100000, u/d100/f100001, ... in folders of 1,000, made
// directly: one Git call per file would take minutes.
void untracked_files(const fs::path& root, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path folder = root / "u" / ("d" + std::to_string(100 + i / 1000));
    if (i % 1000 == 0) fs::create_directories(folder);
    const int fd = ::open((folder / ("f" + std::to_string(100'000 + i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
}

// The name on the Changes pane's cursor row (the one row of the pane drawn on a background).
std::string cursor_row_name(const TmuxSession& t) {
  const std::string screen = t.tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
  const std::string bar = "\u2502";
  for (std::size_t at = 0; at < screen.size();) {
    auto end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    const std::string line = screen.substr(at, end - at);
    at = end + 1;
    // The Changes pane: between the line's first two bars.
    const auto left = line.find(bar);
    const auto right = left == std::string::npos ? left : line.find(bar, left + bar.size());
    if (right == std::string::npos) continue;
    const std::string row = line.substr(left, right - left);
    if (row.find("\x1b[48;") == std::string::npos) continue;
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i] == '\x1b') {
        i = row.find('m', i);
        if (i == std::string::npos) break;
      } else {
        text += row[i];
      }
    }
    // The scrollbar's thumb may end the row.
    if (const auto thumb = text.rfind("\u2503"); thumb != std::string::npos) text.erase(thumb);
    const auto name = text.find_last_not_of(' ');
    const auto start = text.find_last_of(' ', name);
    return text.substr(start + 1, name - start);
  }
  return "";
}

// With 100,000 untracked entries, `r` and then ten `j`: while the refresh's status is held by a
// Git that waits for `release`, each key moves the cursor on screen; released, the refresh's
// result (a file made meanwhile) shows and the cursor stays on its row.
TEST(LoadsInTmux, KeysMoveTheCursorWhileARefreshOf100kUntrackedEntriesIsRead) {
  test::GitRepo repo("-b main");
  repo.commit_file("README.md", "hello\n", "init");
  untracked_files(repo.path(), 100'000);
  test::TempDir bin;
  const std::string b = bin.path().string();
  test::write_script(bin, "git",
                     "echo $$ >> " + b +
                         "/record\n"
                         "case \" $* \" in *\" status \"*)\n"
                         "  if [ -e " +
                         b +
                         "/hold ]; then\n"
                         "    echo $$ >> " +
                         b +
                         "/held\n"
                         "    while [ ! -e " +
                         b +
                         "/release ]; do sleep 0.05; done\n"
                         "  fi;;\n"
                         "esac\n"
                         "exec " +
                         test::real_git() + " \"$@\"\n");
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  options.environment.emplace_back("PATH", b + ":" + std::getenv("PATH"));
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("f100000")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_until([&] { return cursor_row_name(t) == "u/"; })) << t.screen();

  bin.write("hold", "");
  t.send_keys({"r"});
  ASSERT_TRUE(t.wait_until([&] { return !test::read_pids(bin / "held").empty(); })) << t.screen();
  // Sorted first, so the refresh's list shows it at the top once applied.
  repo.sh("echo a > a.txt");
  const std::vector<std::string> rows = {"d100/",   "f100000", "f100001", "f100002", "f100003",
                                         "f100004", "f100005", "f100006", "f100007", "f100008"};
  for (const auto& row : rows) {
    t.send_keys({"j"});
    EXPECT_TRUE(t.wait_until([&] { return cursor_row_name(t) == row; })) << row << "\n" << t.screen();
  }
  EXPECT_FALSE(contains(t.screen(), "a.txt")) << t.screen();
  for (const int pid : test::read_pids(bin / "held")) EXPECT_TRUE(test::process_alive(pid)) << pid;

  bin.write("release", "");
  EXPECT_TRUE(t.wait_for_screen("a.txt")) << t.screen();
  EXPECT_EQ(cursor_row_name(t), "f100008") << t.screen();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(t.stty_after(), t.stty_before());
  EXPECT_EQ(test::survivors(test::read_pids(bin / "record")), std::vector<int>{});
}

TEST(LoadsInTmux, QuittingWhileStatusHangsEndsAtOnceAndLeavesNoGitBehind) {
  for (const std::string way : {"q", "TERM"}) {
    SCOPED_TRACE(way);
    FakeGit git;
    TmuxSession t(git.options(live_repository().path()));
    ASSERT_TRUE(t.wait_until([&] { return !git.held().empty(); })) << t.screen() << t.file("err");
    const auto asked = std::chrono::steady_clock::now();
    if (way == "q") {
      t.send_keys({"q"});
    } else {
      ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
    }
    EXPECT_EQ(t.wait_for_exit(), way == "q" ? 0 : 1) << t.file("err");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    EXPECT_EQ(test::survivors(git.started()), std::vector<int>{});
  }
}

TEST(LoadsInTmux, AThrowingHistoryJobShowsItsFailureAndFreesItsSlot) {
#ifndef OVIX_FAULT_HOOKS
  GTEST_SKIP() << "built without the fault hooks";
#endif
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  options.environment.emplace_back("OVIX_FAULT", "job-throw:history");
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");
  t.send_keys({"2"});
  // The message wraps inside the pane.
  ASSERT_TRUE(t.wait_until([&] {
    std::string screen = t.screen();
    return contains(screen, "background job failed:") && contains(screen, "injected fault");
  })) << t.screen();
  t.send_keys({"r"});
  EXPECT_TRUE(t.wait_until([&] {
    std::string screen = t.screen();
    return contains(screen, "init") && !contains(screen, "background job failed");
  })) << t.screen();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, AListingErrorOfTheRemotesShowsOnTheRemotesTab) {
  test::GitRepo repo;
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("for i in $(seq 1 65); do git remote add r$i https://example.com/$i.git; done");
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · ")) << t.screen() << t.file("err");
  press_and_wait(t, "5", "repository has more than 64 remotes");
  press_and_wait(t, "2", "init");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, APreferenceChangedJustBeforeQuittingReachesTheFile) {
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");
  t.send_keys({"z", "q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  const std::string user = t.file("config.toml");
  EXPECT_TRUE(contains(user, "[preview]")) << user;
  EXPECT_TRUE(contains(user, "word-wrap = true")) << user;
}

TEST(LoadsInTmux, SavingAPreferenceChangesOnlyItsLineOfACommentedFile) {
  const std::string before =
      "# my settings, kept by hand\n"
      "[keymap]\n"
      "gg = \"motion.top\"   # jump\n"
      "\n"
      "[preview]\n"
      "  layout = \"unified\"  # wide screens\n"
      "scope = \"patch\"\n"
      "whitespace = 'exact'\n"
      "word-wrap = false # off for tables\n";
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  options.config = before;
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");
  t.send_keys({"z"});
  std::string after;
  EXPECT_TRUE(t.wait_until([&] {
    after = t.file("config.toml");
    return after != before;
  })) << after;
  std::string expected = before;
  expected.replace(expected.find("word-wrap = false"), 17, "word-wrap = true");
  EXPECT_EQ(after, expected);
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, WithoutAUserConfigPathASaveSaysItWasNotPersisted) {
  TmuxOptions options;
  options.arguments = {live_repository().path().string()};
  options.environment.emplace_back("OVIX_CONFIG", "");
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen(" Changes · main ")) << t.screen() << t.file("err");
  press_and_wait(t, "z", "Preview preferences not saved: no writable platform user-config path is available");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

TEST(LoadsInTmux, TrustingTheRepositoryAndReloadingItsConfiguration) {
  test::GitRepo repo;
  repo.commit_file("README.md", "hello\n", "init");
  repo.dir().write(".ovix.toml", "[input]\nmouse-capture = true\n");
  const fs::path canonical = fs::canonical(repo.path());
  TmuxOptions options;
  options.arguments = {repo.path().string()};
  TmuxSession t(options);
  const std::string banner =
      "UNTRUSTED · " + (canonical / ".ovix.toml").string() + " ignored for exact canonical repo " + canonical.string();
  ASSERT_TRUE(t.wait_for_screen(banner)) << t.screen() << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  t.send_keys({"t"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm repository trust ")) << t.screen();
  t.send_keys({"y"});
  EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), "UNTRUSTED"); })) << t.screen();
  // The banner can go before the trust write has replaced the user file: wait for the file.
  EXPECT_TRUE(t.wait_until([&] { return contains(t.file("config.toml"), "[trust]"); })) << t.file("config.toml");
  const std::string user = t.file("config.toml");
  EXPECT_TRUE(contains(user, "[trust]")) << user;
  EXPECT_TRUE(contains(user, "\"" + canonical.string() + "\"")) << user;

  repo.dir().write(".ovix.toml", "[input]\nmouse-capture = false\n");
  t.send_keys({"r"});
  EXPECT_EQ(t.wait_for_modes("1 0 0"), "1 0 0");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

}  // namespace
}  // namespace ovix::shell
