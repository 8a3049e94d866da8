#include "support/tmux_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/process.hpp"

namespace ovix::test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous for a loaded machine: a passing wait ends at its event, never at the guard.
constexpr auto kGuard = 60s;

std::string trim_newline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

TmuxOptions options_at(const std::filesystem::path& start,
                       std::vector<std::pair<std::string, std::string>> environment) {
  TmuxOptions options;
  options.width = 120;
  options.height = 30;
  options.arguments = {start.string()};
  options.environment = std::move(environment);
  return options;
}

TmuxSession::TmuxSession(TmuxOptions options, std::filesystem::path program) {
  if (program.empty()) program = ovix_binary();
  // tmux leaves its socket file behind after kill-server: it lives and goes with the folder.
  socket_ = (dir_ / "tmux.sock").string();
  dir_.write("home/.keep", "");
  dir_.write("config.toml", options.config);
  // The pane waits for the raw-output pipe, then runs the program between two `stty -g`, with
  // its process id and exit status in files; the pane then stays so its modes can be read.
  // Without job control the script shares the program's process group: it catches the interrupt
  // and quit keys so that one typed at a prompt the program hands over ends only the prompt's
  // owner, as under a login shell (a caught signal is back to its default in the program).
  dir_.write("run.sh",
             "while [ ! -e go ]; do sleep 0.01; done\n"
             "trap : INT QUIT\n"
             "stty -g > before\n"
             "sh -c 'echo $$ > pid; exec \"$@\"' sh \"$@\" 2> err\n"
             "echo $? > status\n"
             "stty -g > after\n"
             "exec sleep 600\n");
  std::string env = "env -u TERM_PROGRAM -u ULMAR_GRID_SHAPES -u ULMAR_PANE_NAVIGATION -u ULMAR_PANE_RESIZE "
                    "-u ULMAR_PALETTE -u NO_COLOR -u OVIX_FAULT";
  auto set = [&](const std::string& name, const std::string& value) { env += " " + shell_quote(name + "=" + value); };
  set("HOME", (dir_ / "home").string());
  set("XDG_CONFIG_HOME", (dir_ / "home" / ".config").string());
  set("OVIX_CONFIG", (dir_ / "config.toml").string());
  set("OVIX_LOG", (dir_ / "ovix.log").string());
  for (const auto& [name, value] : options.environment) set(name, value);
  std::string command = "cd " + shell_quote(dir_.path().string()) + " && exec " + env + " sh run.sh " +
                        shell_quote(program.string());
  for (const auto& argument : options.arguments) command += " " + shell_quote(argument);
  tmux({"new-session", "-d", "-x", std::to_string(options.width), "-y", std::to_string(options.height), "-s", "e2e",
        command});
  tmux({"pipe-pane", "-O", "-t", "e2e", "cat >> " + shell_quote((dir_ / "raw").string())});
  dir_.write("go", "");
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv = {"env", "-u", "TMUX", "tmux", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = capture(argv);
  if (r.exit_code != 0 && args[0] != "kill-server") ADD_FAILURE() << "tmux " << args[0] << ": " << r.err;
  return r.out;
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxSession::resize(std::uint16_t width, std::uint16_t height) const {
  tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::screen() const { return tmux({"capture-pane", "-p", "-t", "e2e"}); }

std::string TmuxSession::modes() const {
  return trim_newline(tmux({"display", "-p", "-t", "e2e", "#{alternate_on} #{mouse_any_flag} #{cursor_flag}"}));
}

std::string TmuxSession::raw_output() const { return file("raw"); }

std::string TmuxSession::file(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TmuxSession::wait_until(const std::function<bool()>& done) const {
  return wait_until(done, std::chrono::duration_cast<std::chrono::milliseconds>(kGuard));
}

bool TmuxSession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) const {
  auto guard = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > guard) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool TmuxSession::wait_for_screen(const std::string& text) const {
  return wait_until([&] { return screen().find(text) != std::string::npos; });
}

std::string TmuxSession::wait_for_modes(const std::string& expected) const {
  std::string seen;
  wait_until([&] { return (seen = modes()) == expected; });
  return seen;
}

bool TmuxSession::wait_for_log(const std::string& text) const {
  return wait_until([&] { return file("ovix.log").find(text) != std::string::npos; });
}

pid_t TmuxSession::pid() const {
  std::string text;
  if (!wait_until([&] { return !(text = file("pid")).empty() && text.back() == '\n'; })) return -1;
  return static_cast<pid_t>(std::stol(text));
}

int TmuxSession::wait_for_exit() const {
  if (!wait_until([&] { return !file("status").empty() && !file("after").empty(); })) return -1;
  return std::stoi(file("status"));
}

}  // namespace ovix::test
