/*
 * Turns every mode switch and write into a named step in the shared `TerminalSteps` log, where
 * `step` also decides whether it fails.
 */
#include "support/recording_terminal.hpp"

#include <utility>

namespace ovix::test {

using Result = std::expected<void, platform::IoError>;

Result TerminalSteps::step(std::string name) {
  // Logged before the failure check, so failed attempts show as well.
  log.push_back(name);
  // Only the key's presence counts; the mapped bool is not read.
  if (!failing.contains(name)) return {};
  return std::unexpected(platform::IoError::other(name + " failed"));
}

Result RecordingModes::set_raw_mode(bool on) { return steps_->step(on ? "raw on" : "raw off"); }
Result RecordingModes::set_alternate_screen(bool on) { return steps_->step(on ? "alt on" : "alt off"); }
Result RecordingModes::set_cursor_hidden(bool hidden) { return steps_->step(hidden ? "cursor hide" : "cursor show"); }
Result RecordingModes::set_mouse_capture(bool on) { return steps_->step(on ? "mouse on" : "mouse off"); }
Result RecordingModes::write_sequence(std::string_view bytes) { return steps_->step("sequence " + std::string(bytes)); }

Result RecordingScreen::write(std::string_view bytes) {
  // An erase sequence inside 32 bytes or more counts as a frame.
  return steps_->step(bytes.find("\x1b[2J") != std::string_view::npos && bytes.size() < 32 ? "clear" : "frame");
}

}  // namespace ovix::test
