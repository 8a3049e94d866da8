// ovix-termprobe LOGFILE [--keymap [CONFIG] | --handoff PROGRAM [ARGS...]]: takes the terminal
// as ovix does (raw mode, alternate screen, hidden cursor, mouse capture, bracketed paste) and
// appends one line per decoded event to LOGFILE. `q` quits. The first line is "started pid N",
// so a driver knows when the terminal is taken and whom to signal; an input error is logged as
// "error: TEXT" and ends the run with status 1.
//
// With --keymap each key's line goes on with what the key mapper makes of it with no overlay
// open: " -> ACTION", " -> pending" while a multi-key binding is half typed, or " -> none". The
// bindings are those of CONFIG, loaded as the user file is (none without CONFIG).
//
// With --handoff, `h` hands the terminal to PROGRAM as the interactive synchronisation hands it to
// Git: the modes are left, PROGRAM runs in the foreground with the terminal as its standard
// streams while the interrupt and quit keys reach only it, and the modes are taken back. The log
// then says "handoff exit=N" (N the exit code, or 128 + the signal that ended it) or
// "handoff error: TEXT", and the probe goes on.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <variant>

#include "app_script/action_text.hpp"
#include "config/config_state.hpp"
#include "config/user_config.hpp"
#include "input/key_input.hpp"
#include "platform/environment.hpp"
#include "platform/fatal_signals.hpp"
#include "platform/foreground_child.hpp"
#include "platform/program_lookup.hpp"
#include "platform/terminal_writer.hpp"
#include "terminal/color_support.hpp"
#include "terminal/input.hpp"
#include "terminal/modes.hpp"
#include "terminal/run_released.hpp"
#include "terminal/ulmar/detect.hpp"

namespace {

using namespace ovix::terminal;

void append_line(int fd, std::string line) {
  line += '\n';
  (void)ovix::platform::write_to_terminal(fd, line);  // a lost log line shows in the test that reads the log
}

bool is_quit(const Event& event) {
  const auto* k = std::get_if<ovix::tui::Key>(&event);
  return k != nullptr && *k == ovix::tui::char_key(U'q');
}

// The key mapper's view when asked for: the bindings and the keys typed toward one of them.
struct Keymap {
  std::vector<ovix::config::KeyBinding> bindings;
  ovix::input::PendingKeys pending;

  std::string map(const ovix::tui::Key& key) {
    ovix::input::InputContext context;
    context.bindings = bindings;
    auto action = ovix::input::map_key_event(key, context, pending);
    if (action) return " -> " + ovix::app::describe(*action);
    return pending.keys.empty() ? " -> none" : " -> pending";
  }
};

bool is_key(const Event& event, char32_t c) {
  const auto* k = std::get_if<ovix::tui::Key>(&event);
  return k != nullptr && *k == ovix::tui::char_key(c);
}

// PROGRAM with the terminal, to its end.
std::expected<int, ovix::platform::IoError> run_child(const std::vector<std::string>& argv) {
  auto executable = ovix::platform::find_program(argv.front());
  if (!executable) return std::unexpected(executable.error());
  ovix::platform::ForegroundRequest request;
  request.executable = *executable;
  request.argv = argv;
  for (auto entry : ovix::platform::current_environment()) request.environment.emplace_back(entry);
  request.stderr_pipe = false;
  auto child = ovix::platform::ForegroundChild::spawn(request);
  if (!child) return std::unexpected(child.error());
  auto status = child->wait();
  if (!status) return std::unexpected(status.error());
  return status->code ? *status->code : 128 + status->signal;
}

std::string handoff(TerminalModes& modes, const std::vector<std::string>& argv) {
  auto exit = run_released(modes, [&] { return run_child(argv); });
  if (!exit) return "handoff error: " + exit.error().display_with_step();
  return "handoff exit=" + std::to_string(*exit);
}

int run(int log_fd, std::optional<Keymap> keymap, const std::vector<std::string>& handoff_argv) {
  auto modes = TerminalModes::open(ulmar::detect(), /*mouse_capture=*/true, /*seamless_pane_controls=*/false);
  if (!modes) {
    append_line(log_fd, "error: " + modes.error().display_with_step());
    std::fprintf(stderr, "ovix-termprobe: terminal application failed: %s\n",
                 modes.error().display_with_step().c_str());
    return 1;
  }
  auto input = Input::open();
  if (!input) {
    append_line(log_fd, "error: " + input.error().display_with_step());
    return 1;
  }
  append_line(log_fd, "started pid " + std::to_string(::getpid()));
  for (;;) {
    auto waited = input->wait_for_input(std::chrono::milliseconds(100));
    if (!waited) {
      append_line(log_fd, "error: " + waited.error().display_with_step());
      return 1;
    }
    if (!*waited) continue;
    std::string line = describe(**waited);
    if (const auto* key = std::get_if<ovix::tui::Key>(&**waited); key != nullptr && keymap) line += keymap->map(*key);
    append_line(log_fd, std::move(line));
    if (is_quit(**waited)) return 0;
    if (!handoff_argv.empty() && is_key(**waited, U'h')) append_line(log_fd, handoff(*modes, handoff_argv));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // As ovix does: whatever ends the probe takes any child process group with it.
  ovix::platform::kill_process_groups_on_fatal_signals();
  const bool keymap_mode = argc >= 3 && std::string_view(argv[2]) == "--keymap";
  const bool handoff_mode = argc >= 4 && std::string_view(argv[2]) == "--handoff";
  if (argc != 2 && !(keymap_mode && argc <= 4) && !handoff_mode) {
    std::fprintf(stderr, "usage: ovix-termprobe LOGFILE [--keymap [CONFIG] | --handoff PROGRAM [ARGS...]]\n");
    return 2;
  }
  std::vector<std::string> handoff_argv;
  if (handoff_mode) handoff_argv.assign(argv + 3, argv + argc);
  std::optional<Keymap> keymap;
  if (keymap_mode) {
    keymap.emplace();
    if (argc == 4) {
      auto loaded = ovix::config::load_user_config(argv[3], detect_color_support());
      for (const auto& d : loaded.state.diagnostics) {
        std::fprintf(stderr, "ovix-termprobe: %s\n", ovix::config::diagnostic_line(d).c_str());
      }
      keymap->bindings = std::move(loaded.state.settings.bindings);
    }
  }
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "ovix-termprobe: standard input and output must be a terminal\n");
    return 2;
  }
  int log_fd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log_fd < 0) {
    std::fprintf(stderr, "ovix-termprobe: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  int status = run(log_fd, std::move(keymap), handoff_argv);  // the modes and the input are gone when it returns
  ::close(log_fd);
  return status;
}
