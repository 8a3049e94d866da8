// The developer probe in a real terminal: tmux on a private server, driven from outside.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::terminal {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One tmux server with one 80x24 pane running the probe between two `stty -g`; the pane stays
// open afterwards so its modes can still be asked for.
class ProbeInTmux {
 public:
  // `arguments` follow the log file name on the probe's command line; `files` (name, text) are
  // written into its folder first.
  explicit ProbeInTmux(const std::string& arguments = "",
                       const std::vector<std::pair<std::string, std::string>>& files = {}) {
    // A private server whose socket lives (and is removed) with the test's folder: tmux leaves
    // the socket file behind after kill-server.
    socket_ = (dir_ / "tmux.sock").string();
    for (const auto& [name, text] : files) dir_.write(name, text);
    // The script shares the probe's process group, so the interrupt key reaches it too: it waits
    // instead of dying (a trap, unlike an ignored signal, is not inherited by the probe).
    dir_.write("run.sh",
               "trap : INT QUIT\n"
               "stty -g > before\n"
               "\"$1\" log " + arguments + " 2> err\n"
               "echo $? > status\n"
               "stty -g > after\n"
               "exec sleep 600\n");
    std::string command = "cd " + test::shell_quote(dir_.path().string()) + " && exec sh run.sh " +
                          test::shell_quote(test::tool("ovix-termprobe").string());
    tmux({"new-session", "-d", "-x", "80", "-y", "24", "-s", "probe", command});
  }
  ~ProbeInTmux() { tmux({"kill-server"}); }

  std::string tmux(std::vector<std::string> args) const {
    std::vector<std::string> argv = {"env", "-u", "TMUX", "tmux", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = test::capture(argv);
    if (r.exit_code != 0 && args[0] != "kill-server") ADD_FAILURE() << "tmux " << args[0] << ": " << r.err;
    return r.out;
  }

  // Alternate screen, any-motion mouse and cursor visibility of the pane, e.g. "0 0 1".
  std::string modes() const {
    std::string out = tmux({"display", "-p", "-t", "probe", "#{alternate_on} #{mouse_any_flag} #{cursor_flag}"});
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // tmux reads the pane's output on its own time: the modes are asked for until they match.
  std::string wait_for_modes(const std::string& expected) const {
    std::string seen;
    wait_until([&] { return (seen = modes()) == expected; });
    return seen;
  }

  std::string screen() const { return tmux({"capture-pane", "-p", "-t", "probe"}); }

  std::string file(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Polls until `done` holds; the guard only stops a broken run from hanging the suite.
  bool wait_until(const std::function<bool()>& done) const {
    auto guard = Clock::now() + 20s;
    while (!done()) {
      if (Clock::now() > guard) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  bool wait_for_log(const std::string& line) const {
    return wait_until([&] { return file("log").find(line + "\n") != std::string::npos; });
  }

  pid_t probe_pid() const {
    std::string log = file("log");
    auto at = log.find("started pid ");
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(log.substr(at + 12)));
  }

  int wait_for_exit() const {
    if (!wait_until([&] { return !file("status").empty() && !file("after").empty(); })) return -1;
    return std::stoi(file("status"));
  }

 private:
  test::TempDir dir_;
  std::string socket_;
};

TEST(TermProbeInTmux, DecodesEventsAndRestoresTheTerminalOnQuit) {
  ProbeInTmux t;
  ASSERT_TRUE(t.wait_until([&] { return t.probe_pid() > 0; })) << t.file("log") << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  t.tmux({"send-keys", "-t", "probe", "-H", "1b", "5b", "3c", "30", "3b", "31", "30", "3b", "35", "4d"});
  ASSERT_TRUE(t.wait_for_log("mouse down left 9,4")) << t.file("log");
  t.tmux({"send-keys", "-t", "probe", "C-h"});
  ASSERT_TRUE(t.wait_for_log("key Ctrl+h")) << t.file("log");

  auto resized_at = Clock::now();
  t.tmux({"resize-window", "-t", "probe", "-x", "100", "-y", "30"});
  ASSERT_TRUE(t.wait_for_log("resize 100x30")) << t.file("log");
  auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - resized_at);
  RecordProperty("resize_latency_ms", static_cast<int>(latency.count()));

  // Bracketed paste is on: a paste is one event, never keys (a "q" in it must not quit).
  t.tmux({"set-buffer", "-b", "p", "Dyq"});
  t.tmux({"paste-buffer", "-p", "-b", "p", "-t", "probe"});
  ASSERT_TRUE(t.wait_for_log("paste \"Dyq\"")) << t.file("log");

  t.tmux({"send-keys", "-t", "probe", "q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_EQ(t.file("log").find("key Shift+D"), std::string::npos);
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  EXPECT_FALSE(t.file("before").empty());
  EXPECT_EQ(t.file("after"), t.file("before"));
}

// The key mapper on real keys: the legacy Ctrl+h, a binding typed key by key, and Ctrl+Shift+h in
// the keys-by-code form, which tmux passes on unchanged.
TEST(TermProbeInTmux, KeymapModeLogsWhatEachKeyMapsTo) {
  ProbeInTmux t("--keymap cfg.toml", {{"cfg.toml", "[keymap]\ngx = \"app.quit\"\n"}});
  ASSERT_TRUE(t.wait_until([&] { return t.probe_pid() > 0; })) << t.file("log") << t.file("err");

  t.tmux({"send-keys", "-t", "probe", "C-h"});
  ASSERT_TRUE(t.wait_for_log("key Ctrl+h -> NavigatePane(left)")) << t.file("log");
  t.tmux({"send-keys", "-t", "probe", "g"});
  ASSERT_TRUE(t.wait_for_log("key g -> pending")) << t.file("log");
  t.tmux({"send-keys", "-t", "probe", "x"});
  ASSERT_TRUE(t.wait_for_log("key x -> Quit")) << t.file("log");
  t.tmux({"send-keys", "-t", "probe", "-H", "1b", "5b", "31", "30", "34", "3b", "36", "75"});
  ASSERT_TRUE(t.wait_for_log("key Ctrl+Shift+h -> ResizePane(left)")) << t.file("log");
  t.tmux({"send-keys", "-t", "probe", "F5"});
  ASSERT_TRUE(t.wait_for_log("key F5 -> none")) << t.file("log");

  t.tmux({"send-keys", "-t", "probe", "q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_TRUE(t.wait_for_log("key q -> Quit")) << t.file("log");
  EXPECT_EQ(t.file("err"), "");
}

// The terminal handed to a child the way the interactive synchronisation hands it to Git: the
// child gets the normal screen and what is typed, Ctrl-C at its prompt ends the child alone, and
// the probe takes the terminal back each time.
TEST(TermProbeInTmux, HandOffGivesTheTerminalToTheChildAndTakesItBack) {
  ProbeInTmux t("--handoff sh -c 'read x; echo got=$x'");
  ASSERT_TRUE(t.wait_until([&] { return t.probe_pid() > 0; })) << t.file("log") << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  t.tmux({"send-keys", "-t", "probe", "h"});
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  t.tmux({"send-keys", "-t", "probe", "-l", "hello"});
  t.tmux({"send-keys", "-t", "probe", "Enter"});
  ASSERT_TRUE(t.wait_for_log("handoff exit=0")) << t.file("log") << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");

  t.tmux({"send-keys", "-t", "probe", "h"});
  EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
  t.tmux({"send-keys", "-t", "probe", "C-c"});
  ASSERT_TRUE(t.wait_for_log("handoff exit=130")) << t.file("log") << t.file("err");
  EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
  t.tmux({"send-keys", "-t", "probe", "x"});
  ASSERT_TRUE(t.wait_for_log("key x")) << t.file("log");

  t.tmux({"send-keys", "-t", "probe", "q"});
  EXPECT_EQ(t.wait_for_exit(), 0) << t.file("err");
  EXPECT_NE(t.screen().find("got=hello"), std::string::npos) << t.screen();
  EXPECT_FALSE(t.file("before").empty());
  EXPECT_EQ(t.file("after"), t.file("before"));
}

// However the probe ends, the pane comes back with its modes and terminal attributes.
TEST(TermProbeInTmux, SignalsRestoreTheTerminal) {
  struct Case {
    int sig;
    std::string logged;  // the last log line, when the normal tear-down ran
  } cases[] = {{SIGSEGV, ""},
               {SIGTERM, "error: received SIGTERM"},
               {SIGHUP, "error: received SIGHUP"},
               {SIGINT, "error: received SIGINT"},
               {SIGQUIT, "error: received SIGQUIT"},
               // Beyond the faults: every other signal whose default action ends the process.
               {SIGUSR1, ""}, {SIGALRM, ""}, {SIGPIPE, ""}, {SIGPWR, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    ProbeInTmux t;
    ASSERT_TRUE(t.wait_until([&] { return t.probe_pid() > 0; })) << t.file("err");
    EXPECT_EQ(t.wait_for_modes("1 1 0"), "1 1 0");
    ASSERT_EQ(::kill(t.probe_pid(), c.sig), 0);
    int status = t.wait_for_exit();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    if (!c.logged.empty()) {
      EXPECT_TRUE(t.wait_for_log(c.logged)) << t.file("log");
      EXPECT_EQ(status, 1);
    }
    EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
    EXPECT_FALSE(t.file("before").empty());
    EXPECT_EQ(t.file("after"), t.file("before"));
  }
}

}  // namespace
}  // namespace ovix::terminal
