#pragma once

// The real ovix in a real terminal: one tmux server on a private socket in the test's folder,
// one pane of a fixed size running the binary between two `stty -g`, with HOME, the configuration
// and the log in the test's folder. The pane stays open after ovix ends, so the terminal's modes
// can still be asked for. Every wait polls until its condition holds or a guard time passes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace ovix::test {

struct TmuxOptions {
  std::uint16_t width = 120;
  std::uint16_t height = 40;
  std::vector<std::string> arguments;  // after the program's name
  std::vector<std::pair<std::string, std::string>> environment;  // extra NAME=VALUE
  std::string config;  // the user configuration file's text (OVIX_CONFIG)
};

// The options most cases use: 120x30, ovix started at `start`, with the extra `environment`.
TmuxOptions options_at(const std::filesystem::path& start,
                       std::vector<std::pair<std::string, std::string>> environment = {});

class TmuxSession {
 public:
  // Starts the pane with `program` (the ovix binary by default) and waits until the raw-output
  // pipe is attached before the program runs.
  explicit TmuxSession(TmuxOptions options = {}, std::filesystem::path program = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const TempDir& dir() const { return dir_; }

  // Runs one tmux command against the session's server; returns its standard output.
  std::string tmux(std::vector<std::string> args) const;
  void send_keys(const std::vector<std::string>& keys) const;
  void resize(std::uint16_t width, std::uint16_t height) const;

  // The pane's text as `capture-pane -p` shows it.
  std::string screen() const;
  // "#{alternate_on} #{mouse_any_flag} #{cursor_flag}", e.g. "1 1 0".
  std::string modes() const;
  // The bytes the program wrote, as tmux's pipe-pane saw them.
  std::string raw_output() const;
  std::string file(const std::string& name) const;

  // Polls until `done` holds; false when the guard time (60 s unless given) passed first.
  bool wait_until(const std::function<bool()>& done) const;
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds guard) const;
  bool wait_for_screen(const std::string& text) const;
  // The modes seen last, once they equal `expected` or the guard passed.
  std::string wait_for_modes(const std::string& expected) const;
  bool wait_for_log(const std::string& text) const;

  // The program's process id, once it started; -1 when it never did.
  pid_t pid() const;
  // The exit status once the program ended and the second `stty -g` was written; -1 otherwise.
  int wait_for_exit() const;
  // The `stty -g` before and after the program.
  std::string stty_before() const { return file("before"); }
  std::string stty_after() const { return file("after"); }

 private:
  TempDir dir_;
  std::string socket_;
};

}  // namespace ovix::test
