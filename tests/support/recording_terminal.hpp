#pragma once

// A terminal that records what the shell does to it, in one log shared by the mode switches,
// the sequences written after frames and the toolkit's writes, so that their order shows. A step
// named in `failing` fails every time with "{step} failed".

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.hpp"
#include "terminal/backend.hpp"
#include "tui/backend.hpp"

namespace ovix::test {

struct TerminalSteps {
  std::vector<std::string> log;
  std::map<std::string, bool> failing;
  std::expected<void, platform::IoError> step(std::string name);
};

// Logs "raw on", "alt off", "cursor hide", "mouse on", ... and "sequence " + the bytes written.
class RecordingModes final : public terminal::TerminalBackend {
 public:
  explicit RecordingModes(std::shared_ptr<TerminalSteps> steps) : steps_(std::move(steps)) {}
  std::expected<void, platform::IoError> set_raw_mode(bool on) override;
  std::expected<void, platform::IoError> set_alternate_screen(bool on) override;
  std::expected<void, platform::IoError> set_cursor_hidden(bool hidden) override;
  std::expected<void, platform::IoError> set_mouse_capture(bool on) override;
  std::expected<void, platform::IoError> write_sequence(std::string_view bytes) override;

 private:
  std::shared_ptr<TerminalSteps> steps_;
};

// An 80x24 screen that logs "clear" for the toolkit's erase and "frame" for anything else.
class RecordingScreen final : public tui::Backend {
 public:
  explicit RecordingScreen(std::shared_ptr<TerminalSteps> steps) : steps_(std::move(steps)) {}
  std::expected<tui::Size, platform::IoError> size() override { return tui::Size{80, 24}; }
  std::expected<void, platform::IoError> write(std::string_view bytes) override;

 private:
  std::shared_ptr<TerminalSteps> steps_;
};

}  // namespace ovix::test
