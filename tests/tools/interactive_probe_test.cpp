// The terminal hand-off from the shell: the probe in a real terminal (tmux on a private server),
// Git prompting on it through an ssh stand-in and an HTTP remote, answered with typed keys.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/remote_servers.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// `ovix-git-probe interactive ARGS` in a 120x30 pane; its standard output goes to a file, its
// standard error and Git's prompts to the pane.
class HandOffInTmux {
 public:
  explicit HandOffInTmux(const std::string& arguments) {
    socket_ = (dir_ / "tmux.sock").string();
    // The shell shares the foreground group with the probe: it keeps itself alive through the
    // interrupt key with a handler, which its children do not inherit.
    dir_.write("run.sh", "trap : INT QUIT\nexport PATH=" + shell_quote(::getenv("PATH")) + "\n\"$1\" interactive " + arguments +
                             " > result\necho status=$? >> result\nexec sleep 600\n");
    tmux({"new-session", "-d", "-x", "120", "-y", "30", "-s", "probe",
          "cd " + shell_quote(dir_.path().string()) + " && exec sh run.sh " +
              shell_quote(tool("ovix-git-probe").string())});
  }
  ~HandOffInTmux() { tmux({"kill-server"}); }

  std::string tmux(std::vector<std::string> args) const {
    std::vector<std::string> argv = {"env", "-u", "TMUX", "tmux", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = capture(argv);
    if (r.exit_code != 0 && args[0] != "kill-server") ADD_FAILURE() << "tmux " << args[0] << ": " << r.err;
    return r.out;
  }
  std::string screen() const { return tmux({"capture-pane", "-p", "-t", "probe"}); }
  void type(const std::string& keys) const { tmux({"send-keys", "-t", "probe", "-l", keys}); }
  void key(const std::string& name) const { tmux({"send-keys", "-t", "probe", name}); }

  std::string result() const {
    std::ifstream in(dir_ / "result");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool wait_until(const std::function<bool()>& done) const {
    const auto guard = Clock::now() + 60s;  // only stops a broken run from hanging the suite
    while (!done()) {
      if (Clock::now() > guard) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  bool wait_for_screen(const std::string& text) const {
    return wait_until([&] { return screen().find(text) != std::string::npos; });
  }
  bool wait_for_result() const {
    return wait_until([&] { return result().find("status=") != std::string::npos; });
  }

 private:
  TempDir dir_;
  std::string socket_;
};

// Fields 4 and 5 of /proc/PID/stat, the parent and the process group (the command name before
// them is in parentheses and may hold blanks).
std::pair<int, int> parent_and_group(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A process listed a moment ago may have ended since: it has no parent and no group.
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 > stat.size()) return {-1, -1};
  std::istringstream rest(stat.substr(close + 2));
  std::string state;
  int parent = 0;
  int group = 0;
  rest >> state >> parent >> group;
  return {parent, group};
}

int parent_of(int pid) { return parent_and_group(pid).first; }
int group_of(int pid) { return parent_and_group(pid).second; }

TEST(InteractiveProbe, HostKeyQuestionAnsweredOnTheTerminal) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  a.sh("git remote add far " + shell_quote("ssh://fakehost" + remote.path()));
  FakeSsh ssh(FakeSsh::Mode::Prompt);
  HandOffInTmux t("fetch " + shell_quote(a.path().string()) + " far");
  ASSERT_TRUE(t.wait_for_screen("Are you sure you want to continue connecting (yes/no/[fingerprint])?")) << t.screen();

  // Git waits in this process's group, the terminal's foreground group. Other tests may run
  // probes and Git at the same time: only this repository's probe and the Git it started count.
  const auto mine = processes_with_argument(a.path().string());
  auto probes = processes_with_argument("interactive");
  std::erase_if(probes, [&](int pid) { return std::ranges::find(mine, pid) == mine.end(); });
  ASSERT_EQ(probes.size(), 1u);
  auto gits = processes_with_argument("--no-optional-locks");
  std::erase_if(gits, [&](int pid) { return parent_of(pid) != probes[0]; });
  ASSERT_FALSE(gits.empty());
  for (int git : gits) EXPECT_EQ(group_of(git), group_of(probes[0]));

  t.type("yes");
  t.key("Enter");
  ASSERT_TRUE(t.wait_for_result()) << t.screen();
  EXPECT_NE(t.result().find("result=success\n"), std::string::npos) << t.result();
  EXPECT_EQ(rev_parse(a, "refs/remotes/far/main"), rev_parse(remote.bare(), "main"));
}

TEST(InteractiveProbe, HttpCredentialsTypedAtGitsPromptsAndInterrupted) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  const std::filesystem::path bare = remote.bare().path();
  HttpGitServer server(bare.parent_path().string(), "alice", "s3cret");
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  a.sh("git remote add web " + shell_quote(server.url(bare.filename().string())));

  {
    HandOffInTmux t("fetch " + shell_quote(a.path().string()) + " web");
    ASSERT_TRUE(t.wait_for_screen("Username for '" + origin + "':")) << t.screen();
    t.type("alice");
    t.key("Enter");
    ASSERT_TRUE(t.wait_for_screen("Password for 'http://alice@127.0.0.1:")) << t.screen();
    t.type("s3cret");
    t.key("Enter");
    ASSERT_TRUE(t.wait_for_result()) << t.screen();
    EXPECT_NE(t.result().find("result=success\n"), std::string::npos) << t.result();
    EXPECT_EQ(t.screen().find("s3cret"), std::string::npos) << t.screen();
  }

  // The interrupt key at the prompt ends Git, not the probe: it prints its verdict and exits.
  HandOffInTmux t("fetch " + shell_quote(a.path().string()) + " web");
  ASSERT_TRUE(t.wait_for_screen("Username for '" + origin + "':")) << t.screen();
  t.key("C-c");
  ASSERT_TRUE(t.wait_for_result()) << t.screen();
  EXPECT_NE(t.result().find("failure_kind=Command\n"), std::string::npos) << t.result();
  EXPECT_NE(t.result().find("status=1\n"), std::string::npos) << t.result();
}

// A remote hook's text reaches the terminal through the relay: its control bytes as U+FFFD (an
// OSC 52 never sets the clipboard), its credential URL redacted, and the kept copy without ESC.
TEST(InteractiveProbe, HookOutputIsNeutralisedAndRedactedOnTheTerminal) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  const auto hook = remote.bare().path() / "hooks" / "pre-receive";
  {
    std::ofstream out(hook);
    out << "#!/bin/sh\n"
           "printf '\\033]52;c;SGVsbG8=\\007 https://bob:hunter2@example.invalid/x?token=SECRET\\n' >&2\n"
           "exit 1\n";
  }
  std::filesystem::permissions(hook, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  a.commit_file("a.txt", "a\n", "refused");

  HandOffInTmux t("push " + shell_quote(a.path().string()) + " origin refs/heads/main");
  ASSERT_TRUE(t.wait_for_result()) << t.screen();
  ASSERT_TRUE(t.wait_for_screen("]52;c;SGVsbG8=")) << t.screen();
  const std::string screen = t.screen();
  EXPECT_NE(screen.find("\uFFFD]52;c;SGVsbG8=\uFFFD https://example.invalid/x"), std::string::npos) << screen;
  const std::string result = t.result();
  EXPECT_NE(result.find("result=failure\n"), std::string::npos) << result;
  EXPECT_NE(result.find("]52;c;SGVsbG8="), std::string::npos) << result;
  for (const std::string& text : {screen, result}) {
    for (const std::string secret : {"hunter2", "SECRET", "bob"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("\\x1b"), std::string::npos) << text;
  }
}

// A repository that moves between planning and the hand-off is refused before Git starts, so no
// prompt ever reaches the terminal.
TEST(InteractiveProbe, AMovedHeadIsRefusedBeforeGitCanPrompt) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  const std::filesystem::path bare = remote.bare().path();
  HttpGitServer server(bare.parent_path().string(), "alice", "s3cret");
  a.sh("git remote add web " + shell_quote(server.url(bare.filename().string())));

  HandOffInTmux t("fetch " + shell_quote(a.path().string()) + " web --between " +
                  shell_quote("git commit -q --allow-empty -m x"));
  ASSERT_TRUE(t.wait_for_result()) << t.screen();
  EXPECT_NE(t.result().find("failure_kind=StaleRequest\n"), std::string::npos) << t.result();
  EXPECT_NE(t.result().find("status=1\n"), std::string::npos) << t.result();
  EXPECT_EQ(t.screen().find("Username for"), std::string::npos) << t.screen();
  EXPECT_EQ(rev_parse(a, "HEAD~1"), rev_parse(remote.bare(), "main")) << "the commit ran";
}

TEST(InteractiveProbe, RelayPrintsWhatItKept) {
  const auto run = capture({tool("ovix-git-probe").string(), "relay", "--limit", "8"}, std::nullopt,
                           "x https://u:p@h/r?q \x1b[31m\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "x https://h/r \xEF\xBF\xBD[31m\n");
  EXPECT_EQ(run.out, "kept=x https:\ntruncated=true\n");
}

}  // namespace
}  // namespace ovix::test
