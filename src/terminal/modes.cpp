/*
 * Switches the terminal's modes on and off through a shared backend and records in flags what is
 * on. Entering skips what is already flagged and stops at the first error; leaving tries each
 * flagged step and keeps the flag of one whose undo failed, so both passes can be repeated.
 * Opening, acquiring and releasing are built from these two passes and maintain acquired, which
 * gates decorations, pane commands and the immediate effect of changed settings.
 */
#include "terminal/modes.hpp"

#include <fmt/format.h>

#include "terminal/posix_backend.hpp"
#include "terminal/progress.hpp"

namespace ovix::terminal {

namespace {

using Result = std::expected<void, platform::IoError>;

// Keeps the first error of a sequence of steps that all run.
void keep_first(Result& first, const Result& step) {
  // An error already held is not replaced: if mouse-off and raw-off both fail, only the mouse
  // error is reported.
  if (first && !step) first = step;
}

// The format is a run-time string, so the compiler does not check its two placeholders; a third
// would make fmt throw.
platform::IoError combined(std::string_view format, const platform::IoError& first, const platform::IoError& second) {
  return platform::IoError::other(
      fmt::format(fmt::runtime(format), first.display_with_step(), second.display_with_step()));
}

bool pane_capability(const TerminalCapabilities& caps) { return caps.pane_navigation || caps.pane_resize; }

// Clears the sibling terminal's shapes (when offered) and resets its progress indicator (when
// offered).
Result clear_decorations(const TerminalCapabilities& capabilities, TerminalBackend& backend) {
  // A failed shape write returns before the progress reset; the callers then keep
  // decorations_pending set, so both sequences are sent on the next pass.
  if (capabilities.grid_shapes) {
    if (auto written = backend.write_sequence(ulmar::empty_shape_frame()); !written) return written;
  }
  if (capabilities.progress) return backend.write_sequence(progress_reset_sequence());
  return {};
}

}  // namespace

TerminalModes::TerminalModes(const TerminalCapabilities& caps, bool mouse, bool seamless,
                             std::shared_ptr<TerminalBackend> backend)
    : capabilities(caps), mouse_capture(mouse), seamless_pane_controls(seamless), backend_(std::move(backend)) {}

TerminalModes::TerminalModes(TerminalModes&& other) noexcept
    : capabilities(other.capabilities),
      raw_mode(other.raw_mode),
      alternate_screen(other.alternate_screen),
      cursor_hidden(other.cursor_hidden),
      mouse_captured(other.mouse_captured),
      keyboard_enhancement(other.keyboard_enhancement),
      pane_controls_claimed(other.pane_controls_claimed),
      decorations_pending(other.decorations_pending),
      mouse_capture(other.mouse_capture),
      seamless_pane_controls(other.seamless_pane_controls),
      acquired(other.acquired),
      backend_(std::move(other.backend_)) {
  // The flags travel with the backend, so just one record undoes the modes; the source is left
  // with a null backend, which its destructor checks.
  other.raw_mode = other.alternate_screen = other.cursor_hidden = other.mouse_captured = false;
  other.keyboard_enhancement = other.pane_controls_claimed = other.decorations_pending = false;
  other.acquired = false;
}

std::expected<TerminalModes, platform::IoError> TerminalModes::open(const TerminalCapabilities& caps, bool mouse,
                                                                    bool seamless,
                                                                    std::shared_ptr<TerminalBackend> backend) {
  TerminalModes modes(caps, mouse, seamless, std::move(backend));
  if (auto entered = modes.enter_modes(); !entered) {
    (void)modes.leave_modes();
    return std::unexpected(entered.error());  // the record's destructor leaves what is still on
  }
  modes.acquired = true;
  // Returning moves the record into the result; the emptied local then restores nothing when it is
  // destroyed.
  return modes;
}

std::expected<TerminalModes, platform::IoError> TerminalModes::open(const TerminalCapabilities& caps, bool mouse,
                                                                    bool seamless) {
  return open(caps, mouse, seamless, standard_backend());
}

bool TerminalModes::anything_recorded() const {
  return raw_mode || alternate_screen || cursor_hidden || mouse_captured || keyboard_enhancement ||
         pane_controls_claimed || decorations_pending;
}

TerminalModes::~TerminalModes() {
  if (!backend_) return;  // moved from
  acquired = false;
  (void)leave_modes();
  // The second pass repeats only the steps still flagged, which gives a passing write failure one
  // more chance.
  if (anything_recorded()) (void)leave_modes();
}

Result TerminalModes::enter_modes() {
  // The flags make a repeated call resume: with raw mode and the alternate screen already on, it
  // starts at the pending decorations.
  if (!raw_mode) {
    if (auto r = backend_->set_raw_mode(true); !r) return r;
    raw_mode = true;
  }
  if (!alternate_screen) {
    if (auto r = backend_->set_alternate_screen(true); !r) return r;
    alternate_screen = true;
  }
  if (decorations_pending) {
    if (auto r = clear_decorations(capabilities, *backend_); !r) return r;
    decorations_pending = false;
  }
  if (!cursor_hidden) {
    if (auto r = backend_->set_cursor_hidden(true); !r) return r;
    cursor_hidden = true;
  }
  if (auto r = claim_pane_controls(); !r) return r;
  if (mouse_capture && !mouse_captured) {
    if (auto r = backend_->set_mouse_capture(true); !r) return r;
    mouse_captured = true;
  }
  return {};
}

Result TerminalModes::leave_modes() {
  Result first;
  // Each flag drops only when its own step succeeded, so a later call retries the failed steps and
  // skips the finished ones.
  if (decorations_pending) {
    auto r = clear_decorations(capabilities, *backend_);
    if (r) decorations_pending = false;
    keep_first(first, r);
  }
  if (mouse_captured) {
    auto r = backend_->set_mouse_capture(false);
    if (r) mouse_captured = false;
    keep_first(first, r);
  }
  keep_first(first, release_pane_controls());
  if (cursor_hidden) {
    auto r = backend_->set_cursor_hidden(false);
    if (r) cursor_hidden = false;
    keep_first(first, r);
  }
  if (alternate_screen) {
    auto r = backend_->set_alternate_screen(false);
    if (r) alternate_screen = false;
    keep_first(first, r);
  }
  if (raw_mode) {
    auto r = backend_->set_raw_mode(false);
    if (r) raw_mode = false;
    keep_first(first, r);
  }
  return first;
}

Result TerminalModes::enter_and_reset_progress() {
  if (auto r = enter_modes(); !r) return r;
  // Unlike the reset in clear_decorations, this one is sent even when no decorations are pending.
  if (capabilities.progress) return backend_->write_sequence(progress_reset_sequence());
  return {};
}

Result TerminalModes::acquire() {
  if (acquired) return {};
  auto entered = enter_and_reset_progress();
  if (entered) {
    acquired = true;
    return {};
  }
  // Undoes the steps that got through before the error. The two errors are joined only if this
  // undo fails as well; otherwise the entering error is returned alone.
  if (auto left = leave_modes(); !left)
    return std::unexpected(
        combined("terminal acquisition failed: {}; rollback failed: {}", entered.error(), left.error()));
  return entered;
}

Result TerminalModes::release() {
  if (!acquired) return {};
  auto left = leave_modes();
  if (left) {
    acquired = false;
    return {};
  }
  // Leaving half succeeded, so the modes are entered again. If only mouse-off failed,
  // mouse_captured is still set and just raw mode, the alternate screen and the hidden cursor are
  // redone. After a successful restoration acquired stays true and the caller gets the leaving
  // error.
  if (auto restored = enter_and_reset_progress(); !restored) {
    // With acquired false, a later acquire runs the entering pass again instead of returning at
    // once.
    acquired = false;
    return std::unexpected(combined("terminal release failed: {}; best-effort restoration failed: {}", left.error(),
                                    restored.error()));
  }
  return left;
}

Result TerminalModes::apply_input_settings(bool mouse, bool seamless) {
  bool old_mouse = mouse_capture;
  bool old_seamless = seamless_pane_controls;
  // Stored before the acquired check, so a change made while released takes effect when the modes
  // are next entered.
  mouse_capture = mouse;
  seamless_pane_controls = seamless;
  if (!acquired) return {};
  Result first;
  // Old and new settings are compared, so going from true to true writes nothing.
  if (old_mouse && !mouse) {
    auto r = backend_->set_mouse_capture(false);
    if (r) mouse_captured = false;
    keep_first(first, r);
  }
  if (old_seamless && !seamless) keep_first(first, release_pane_controls());
  if (!old_seamless && seamless) keep_first(first, claim_pane_controls());
  if (!old_mouse && mouse) {
    auto r = backend_->set_mouse_capture(true);
    if (r) mouse_captured = true;
    keep_first(first, r);
  }
  return first;
}

Result TerminalModes::send_pane_command(ulmar::PaneCommand kind, ulmar::PaneDirection direction) {
  // Every kind other than Navigate is checked against pane_resize. A command that is not offered
  // or not claimed counts as success, so the result does not tell whether anything was sent.
  bool offered = kind == ulmar::PaneCommand::Navigate ? capabilities.pane_navigation : capabilities.pane_resize;
  if (!acquired || !seamless_pane_controls || !pane_controls_claimed || !offered) return {};
  return backend_->write_sequence(ulmar::pane_command_sequence(kind, direction));
}

Result TerminalModes::claim_pane_controls() {
  if (!seamless_pane_controls || pane_controls_claimed || !pane_capability(capabilities) || !keyboard_enhancement)
    return {};
  // Set before the write because release_pane_controls does nothing without it, and a failed write
  // must still be rolled back. If the rollback fails too, the flag stays set and leave_modes tries
  // again.
  pane_controls_claimed = true;
  auto written = backend_->write_sequence(ulmar::claim_pane_controls_sequence());
  if (written) return {};
  if (auto released = release_pane_controls(); !released)
    return std::unexpected(
        combined("pane-control claim failed: {}; rollback failed: {}", written.error(), released.error()));
  return written;
}

Result TerminalModes::write_decoration(std::string_view bytes) {
  if (!acquired || bytes.empty()) return {};
  if (auto written = backend_->write_sequence(bytes); !written) return written;
  decorations_pending = true;
  return {};
}

Result TerminalModes::release_pane_controls() {
  if (!pane_controls_claimed) return {};
  // With neither pane capability the claim is dropped without a write; after a failed write it
  // stays recorded.
  if (pane_capability(capabilities)) {
    if (auto written = backend_->write_sequence(ulmar::release_pane_controls_sequence()); !written) return written;
  }
  pane_controls_claimed = false;
  return {};
}

}  // namespace ovix::terminal
