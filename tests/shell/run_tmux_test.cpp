// The real ovix in tmux: start-up, the ways out, the loop's input, suspend and resize, and the
// terminal given back exactly as it was.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/sgr_mouse.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::vector<std::string> kRouteTabs = {"Changes", "History", "Branches", "Tags", "Remotes", "Stashes"};

// One repository with one commit, shared by the tests that only need something to open.
const test::GitRepo& repository() {
  static const test::GitRepo* repo = [] {
    auto* r = new test::GitRepo();
    r->commit_file("README.md", "hello\n", "first");
    return r;
  }();
  return *repo;
}

TmuxOptions in_repository(TmuxOptions options = {}) {
  options.arguments.insert(options.arguments.begin(), repository().path().string());
  return options;
}

// The cell (column, row) where `text` starts on the screen, counting characters, not bytes.
std::optional<std::pair<int, int>> locate(const std::string& screen, const std::string& text) {
  int row = 0;
  std::size_t start = 0;
  while (start <= screen.size()) {
    std::size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    if (auto at = line.find(text); at != std::string::npos) {
      int column = 0;
      for (std::size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      return std::pair{column, row};
    }
    ++row;
    start = end + 1;
  }
  return std::nullopt;
}

// The state letter of /proc/PID/stat ('T' when stopped), or 0 when it cannot be read.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto after_name = stat.rfind(") ");
  return after_name == std::string::npos || after_name + 2 >= stat.size() ? 0 : stat[after_name + 2];
}

// The pane's terminal device, e.g. "/dev/pts/7".
std::string pane_tty(const TmuxSession& t) {
  std::string tty = t.tmux({"display", "-p", "#{pane_tty}"});
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

void expect_restored(const TmuxSession& t) {
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  EXPECT_FALSE(t.stty_before().empty());
  EXPECT_EQ(t.stty_after(), t.stty_before());
}

TEST(RunInTmux, FirstFrameThenEveryWayOutRestoresTheTerminal) {
  struct Case {
    std::string name;
    std::string fault;  // OVIX_FAULT
    int status;
    std::string err;
  } cases[] = {
      {"q", "", 0, ""},
      {"C-c", "", 0, ""},
      {"click on q Quit", "", 0, ""},
      {"SIGTERM", "", 1, "ovix: terminal application failed: received SIGTERM\n"},
      {"panic", "ui-panic", 1, "ovix: terminal application panicked\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxOptions options = in_repository();
    if (!c.fault.empty()) {
#ifndef OVIX_FAULT_HOOKS
      continue;  // a build without the fault hooks cannot provoke it
#endif
      options.environment.emplace_back("OVIX_FAULT", c.fault);
    }
    TmuxSession t(options);
    if (c.fault.empty()) {
      ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
      std::string screen = t.screen();
      for (const auto& tab : kRouteTabs) EXPECT_NE(screen.find(tab), std::string::npos) << tab << "\n" << screen;
      EXPECT_NE(screen.find("? Help"), std::string::npos) << screen;
      EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
      // The first frame is drawn before any Git command runs.
      EXPECT_NE(t.raw_output().find("Discovering repository"), std::string::npos);
    }
    if (c.name == "q" || c.name == "C-c") t.send_keys({c.name});
    if (c.name == "click on q Quit") {
      auto at = locate(t.screen(), "q Quit");
      ASSERT_TRUE(at.has_value());
      t.send_keys(test::sgr_mouse(test::kLeftButton, at->first + 2, at->second, true));
      t.send_keys(test::sgr_mouse(test::kLeftButton, at->first + 2, at->second, false));
    }
    if (c.name == "SIGTERM") {
      ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
    }
    EXPECT_EQ(t.wait_for_exit(), c.status) << t.file("err");
    EXPECT_EQ(t.file("err"), c.err);
    expect_restored(t);
  }
}

TEST(RunInTmux, KeysMouseAndPastesGoThroughTheLoop) {
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");

  // The pointer over "? Help" shows its hint on the status row.
  auto help = locate(t.screen(), "? Help");
  ASSERT_TRUE(help.has_value()) << t.screen();
  t.send_keys(test::sgr_mouse(test::kPointerMove, help->first + 2, help->second));
  EXPECT_TRUE(t.wait_for_screen("Open contextual command palette (?)")) << t.screen();

  // A pasted text is dropped whole: its q quits nothing, its D and y do nothing. The key after
  // it is read after it.
  t.tmux({"set-buffer", "-b", "p", "Dyq"});
  t.tmux({"paste-buffer", "-p", "-b", "p", "-t", "e2e"});
  // `2` alone waits for a possible second digit, then opens History.
  t.send_keys({"2"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("╭ Changes · ") == std::string::npos; })) << t.screen();
  EXPECT_EQ(t.modes(), "1 1 0") << "the pasted q quit";
  EXPECT_EQ(t.file("status"), "");

  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  expect_restored(t);
}

TEST(RunInTmux, ThePaletteOpensAndClosesFromTheKeyboard) {
  const std::string title = " Commands · Changes · Enter/click runs · Esc closes ";
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");
  const auto open = [&] {
    t.send_keys({"?"});
    return t.wait_for_screen(title);
  };
  const auto closed = [&] { return t.wait_until([&] { return t.screen().find(title) == std::string::npos; }); };

  // Esc alone closes it.
  ASSERT_TRUE(open()) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(closed()) << t.screen();
  EXPECT_EQ(t.modes(), "1 1 0");

  // q in the palette closes it and keeps the program; a second q quits.
  ASSERT_TRUE(open()) << t.screen();
  t.send_keys({"q"});
  EXPECT_TRUE(closed()) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen();
  EXPECT_EQ(t.file("status"), "");
  EXPECT_EQ(t.modes(), "1 1 0");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  expect_restored(t);
}

TEST(RunInTmux, SuspendGivesTheTerminalBackAndDrawsAgain) {
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_log("first frame rendered"));
  std::size_t frames_before = t.raw_output().size();
  t.send_keys({"C-z"});
  ASSERT_TRUE(t.wait_until([&] {
    std::string raw = t.raw_output();
    auto left = raw.find("\x1b[?1049l", frames_before);
    return left != std::string::npos && raw.find("\x1b[?1049h", left) != std::string::npos &&
           raw.find("Quit", left) != std::string::npos;
  })) << "no leave, enter and redraw after C-z";
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  EXPECT_TRUE(t.wait_for_screen("q Quit")) << t.screen();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  expect_restored(t);
}

// Job control from outside: stopped, the shell gets its terminal as at exit; continued, ovix takes
// it again, draws the whole frame and reads keys raw.
TEST(RunInTmux, AStopFromOutsideGivesTheTerminalBackUntilContinued) {
  test::GitPids git;
  TmuxSession t(test::options_at(repository().path(), git));
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  ASSERT_TRUE(test::wait_for_git_to_settle(git));
  ASSERT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  ASSERT_EQ(::kill(t.pid(), SIGTSTP), 0);
  ASSERT_TRUE(t.wait_until([&] { return process_state(t.pid()) == 'T'; })) << process_state(t.pid());
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  EXPECT_EQ(t.screen().find("q Quit"), std::string::npos) << t.screen();
  EXPECT_EQ(test::capture({"stty", "-F", pane_tty(t), "-g"}).out, t.stty_before());

  ASSERT_EQ(::kill(t.pid(), SIGCONT), 0);
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  EXPECT_TRUE(t.wait_for_screen("q Quit")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen();
  // Echoed or line-buffered, this key would not open the palette.
  t.send_keys({"?"});
  EXPECT_TRUE(t.wait_for_screen(" Commands · Changes ")) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find(" Commands · Changes ") == std::string::npos; }));
  test::quit_leaving_no_git(t, git);
}

TEST(RunInTmux, ResizeRedrawsForTheNewSize) {
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  t.resize(35, 24);
  EXPECT_TRUE(t.wait_for_screen("Terminal is small")) << t.screen();
  t.resize(120, 40);
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find("Stashes") != std::string::npos; })) << t.screen();
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
}

// tmux cannot make a pane this large, so the size is set on the pane's terminal itself, where
// ovix reads it. The frame stops at the bound, and the program goes on answering keys.
TEST(RunInTmux, AnAbsurdTerminalSizeDrawsABoundedFrameAndKeepsRunning) {
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  const std::string tty = pane_tty(t);
  std::size_t before = t.raw_output().size();
  test::sh(t.dir().path(), "stty -F " + test::shell_quote(tty) + " rows 65535 cols 65535");
  ASSERT_EQ(::kill(t.pid(), SIGWINCH), 0);
  // The footer of a bounded frame goes to its last row.
  ASSERT_TRUE(t.wait_until([&] { return t.raw_output().find("\x1b[1000;", before) != std::string::npos; }))
      << t.file("err");
  EXPECT_NE(process_state(t.pid()), 0) << t.file("err");

  test::sh(t.dir().path(), "stty -F " + test::shell_quote(tty) + " rows 40 cols 120");
  ASSERT_EQ(::kill(t.pid(), SIGWINCH), 0);
  EXPECT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");
  t.send_keys({"?"});
  EXPECT_TRUE(t.wait_for_screen(" Commands · Changes ")) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return t.screen().find(" Commands · Changes ") == std::string::npos; }));
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(t.file("err"), "");
  expect_restored(t);
}

TEST(RunInTmux, TheLogTellsTheStartAndEveryFrameButIdleDrawsNothing) {
  TmuxSession t(in_repository());
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  ASSERT_TRUE(t.wait_for_log("first frame rendered elapsed_ms="));
  std::string log = t.file("ovix.log");
  EXPECT_NE(log.find("INFO ovix::startup: startup validated repository="), std::string::npos) << log;
  EXPECT_NE(log.find("terminal input configuration mouse_capture=true seamless_pane_controls=true "
                     "pane_navigation=false pane_resize=false"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TRACE ovix::shell: frame rendered elapsed_us="), std::string::npos) << log;

  // Once the repository is shown, an idle second draws nothing more.
  auto count_frames = [&] {
    std::string text = t.file("ovix.log");
    std::size_t n = 0;
    for (auto at = text.find("frame rendered elapsed_us="); at != std::string::npos;
         at = text.find("frame rendered elapsed_us=", at + 1))
      ++n;
    return n;
  };
  std::size_t settled = 0;
  ASSERT_TRUE(t.wait_until([&] {
    std::size_t now = count_frames();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    bool same = count_frames() == now;
    settled = now;
    return same;
  }));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(count_frames(), settled);
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  std::string after = t.file("ovix.log");
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n') >= 4, true);
  auto first = after.find("first frame rendered");
  EXPECT_EQ(after.find("first frame rendered", first + 1), std::string::npos) << "first frame logged twice";
}

TEST(RunInTmux, MouseCaptureOffInTheUserFileLeavesTheMouseAlone) {
  TmuxOptions options = in_repository();
  options.config = "[input]\nmouse-capture = false\n";
  TmuxSession t(options);
  ASSERT_TRUE(t.wait_for_screen("q Quit")) << t.screen() << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 0 0"), "1 0 0");
  t.send_keys({"q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  expect_restored(t);
}

// A Git that never answers: the terminated run takes it along.
TEST(RunInTmux, NoGitChildOutlivesTheRun) {
  test::TempDir bin;
  test::write_script(bin, "git", "echo $$ >> " + (bin / "pids").string() + "\nexec sleep 600\n");
  TmuxOptions options = in_repository();
  options.environment.emplace_back("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  TmuxSession t(options);
  ASSERT_TRUE(test::wait_for_line(bin / "pids")) << t.screen() << t.file("err");
  EXPECT_TRUE(t.wait_for_screen("Discovering repository")) << t.screen();
  ASSERT_EQ(::kill(t.pid(), SIGTERM), 0);
  EXPECT_EQ(t.wait_for_exit(), 1);
  EXPECT_EQ(t.file("err"), "ovix: terminal application failed: received SIGTERM\n");
  EXPECT_EQ(test::survivors(test::read_pids(bin / "pids")), std::vector<int>{});
  expect_restored(t);
}

}  // namespace
}  // namespace ovix::shell
