#pragma once

// The terminal's state while the program runs: raw mode, alternate screen, hidden cursor, mouse
// capture and the sibling terminal's pane-control claim, entered and left in a fixed order.
// Each flag is set only after its step succeeded and cleared only after its undo succeeded, so
// the flags always say what is really on. Destroying the record restores the terminal.

#include <expected>
#include <memory>
#include <string_view>

#include "platform/io_error.hpp"
#include "terminal/backend.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/ulmar/sequences.hpp"

namespace ovix::terminal {

class TerminalModes {
 public:
  TerminalCapabilities capabilities;  // fixed at open
  bool raw_mode = false;
  bool alternate_screen = false;
  bool cursor_hidden = false;
  bool mouse_captured = false;
  bool keyboard_enhancement = false;  // progressive keyboard reporting; nothing turns it on
  bool pane_controls_claimed = false;
  bool decorations_pending = false;  // set by the shell after writing a decoration
  bool mouse_capture = false;        // the `mouse-capture` setting
  bool seamless_pane_controls = false;  // the `seamless-pane-controls` setting
  bool acquired = false;

  // Enters every mode; on failure leaves what was entered and returns the entering error.
  static std::expected<TerminalModes, platform::IoError> open(const TerminalCapabilities& capabilities,
                                                              bool mouse_capture, bool seamless_pane_controls,
                                                              std::shared_ptr<TerminalBackend> backend);
  static std::expected<TerminalModes, platform::IoError> open(const TerminalCapabilities& capabilities,
                                                              bool mouse_capture, bool seamless_pane_controls);

  TerminalModes(TerminalModes&& other) noexcept;
  TerminalModes& operator=(TerminalModes&&) = delete;
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;
  // Leaves every mode, twice when the first pass left something recorded; errors are dropped.
  ~TerminalModes();

  // Raw mode, alternate screen, pending decorations cleared, cursor hidden, pane controls claimed,
  // mouse capture; the first error stops and is returned.
  std::expected<void, platform::IoError> enter_modes();
  // Pending decorations cleared, mouse capture off, pane controls released, cursor shown,
  // alternate screen left, raw mode off; every step is tried, the first error is returned.
  std::expected<void, platform::IoError> leave_modes();
  std::expected<void, platform::IoError> enter_and_reset_progress();

  // Takes the terminal back after a release.
  std::expected<void, platform::IoError> acquire();
  // Gives the terminal back for a suspension or an interactive child.
  std::expected<void, platform::IoError> release();

  std::expected<void, platform::IoError> apply_input_settings(bool mouse_capture, bool seamless_pane_controls);
  std::expected<void, platform::IoError> send_pane_command(ulmar::PaneCommand kind, ulmar::PaneDirection direction);
  std::expected<void, platform::IoError> claim_pane_controls();
  std::expected<void, platform::IoError> release_pane_controls();

  // Writes one sequence that follows a frame (shapes, working directory, progress) or a clipboard
  // copy, through the same writer as the modes. Nothing while released or for an empty sequence;
  // a written one marks the decorations pending, so that leaving the modes clears them.
  std::expected<void, platform::IoError> write_decoration(std::string_view bytes);

 private:
  TerminalModes(const TerminalCapabilities& capabilities, bool mouse_capture, bool seamless_pane_controls,
                std::shared_ptr<TerminalBackend> backend);
  bool anything_recorded() const;

  std::shared_ptr<TerminalBackend> backend_;
};

}  // namespace ovix::terminal
