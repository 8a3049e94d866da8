/*
 * Takes the record of terminal modes through opening, leaving, release, acquisition, settings
 * changes and destruction, with a backend that logs steps instead of touching a terminal. The
 * record keeps a flag for each mode that is on, and the tests compare the log with those flags
 * after steps that succeed and steps made to fail. The rule behind most of them is that a flag
 * changes only when its step succeeded, so a later attempt repeats just what is still missing. The
 * last test pins the bytes of the sequences themselves.
 */
#include "terminal/modes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terminal/progress.hpp"
#include "terminal/ulmar/sequences.hpp"

namespace ovix::terminal {
namespace {

using Result = std::expected<void, platform::IoError>;
using Log = std::vector<std::string>;

// Records every step; a step named in `failures` fails (a count of -1: every time).
class FakeBackend final : public TerminalBackend {
 public:
  Log log;
  // Keyed by the step name as logged, for example "alt off" or "write claim". A positive count
  // goes down with each failure, and at 0 the step succeeds again.
  std::map<std::string, int> failures;

  void fail(const std::string& step, int times = -1) { failures[step] = times; }
  // Hands over the log and empties it, so the next check sees only steps made since.
  Log take() { return std::exchange(log, {}); }

  Result set_raw_mode(bool on) override { return step(on ? "raw on" : "raw off"); }
  Result set_alternate_screen(bool on) override { return step(on ? "alt on" : "alt off"); }
  Result set_cursor_hidden(bool hidden) override { return step(hidden ? "cursor hide" : "cursor show"); }
  Result set_mouse_capture(bool on) override { return step(on ? "mouse on" : "mouse off"); }
  Result write_sequence(std::string_view bytes) override { return step("write " + name_of(bytes)); }

 private:
  // Names a sequence by comparing it with what the real builders return. Bytes that match none of
  // them are logged as "write other", so an unexpected write breaks the log comparison instead of
  // passing unseen.
  static std::string name_of(std::string_view bytes) {
    if (bytes == ulmar::empty_shape_frame()) return "shapes clear";
    if (bytes == progress_reset_sequence()) return "progress reset";
    if (bytes == ulmar::claim_pane_controls_sequence()) return "claim";
    if (bytes == ulmar::release_pane_controls_sequence()) return "release";
    if (bytes == ulmar::pane_command_sequence(ulmar::PaneCommand::Navigate, ulmar::PaneDirection::Left))
      return "navigate left";
    return "other";
  }

  // Logs the step before deciding its result, so attempts that fail appear too, marked "(failed)".
  // The error text is the step name plus "failed", which is what the tests look for in combined
  // messages.
  Result step(std::string name) {
    log.push_back(name);
    auto it = failures.find(name);
    if (it == failures.end() || it->second == 0) return {};
    // A negative count is left alone, which makes the step fail every time.
    if (it->second > 0) --it->second;
    log.back() += " (failed)";
    return std::unexpected(platform::IoError::other(name + " failed"));
  }
};

const TerminalCapabilities kPlain{};
// Resizing panes is off while navigating is on, so a test can tell a supported pane command from
// an unsupported one.
const TerminalCapabilities kUlmar{.grid_shapes = true,
                                  .pane_navigation = true,
                                  .pane_resize = false,
                                  .working_directory = true,
                                  .clipboard = true,
                                  .progress = true};

struct Fixture : testing::Test {
  // Shared with the record under test, so the log can still be read after the record has been
  // destroyed.
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();

  // Opens a record and throws away the log of the entering steps; tests that care about those call
  // TerminalModes::open themselves.
  TerminalModes open(const TerminalCapabilities& caps = kPlain, bool mouse = true, bool seamless = false) {
    auto modes = TerminalModes::open(caps, mouse, seamless, backend);
    EXPECT_TRUE(modes.has_value());
    backend->take();
    // The local record is destroyed right after this move. A moved-from record must not leave the
    // modes, or its steps would turn up in the logs of the tests.
    return std::move(*modes);
  }
};

// True when nothing is recorded as on, which is the state a complete release must reach.
bool all_flags_clear(const TerminalModes& m) {
  return !m.raw_mode && !m.alternate_screen && !m.cursor_hidden && !m.mouse_captured && !m.pane_controls_claimed &&
         !m.decorations_pending;
}

using TerminalModesTest = Fixture;

// Raw mode is entered first and left last, so the other modes are switched while it is on. The
// record has no release call here: its destructor does the leaving.
TEST_F(TerminalModesTest, OpenEntersInOrderAndDropLeavesInReverse) {
  {
    auto modes = TerminalModes::open(kPlain, true, false, backend);
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(modes->acquired);
    EXPECT_TRUE(modes->raw_mode && modes->alternate_screen && modes->cursor_hidden && modes->mouse_captured);
    EXPECT_FALSE(modes->keyboard_enhancement);
    EXPECT_EQ(backend->take(), (Log{"raw on", "alt on", "cursor hide", "mouse on"}));
  }
  EXPECT_EQ(backend->take(), (Log{"mouse off", "cursor show", "alt off", "raw off"}));
}

// The destructor goes by what was captured, so no "mouse off" is sent for a mouse that was not
// taken.
TEST_F(TerminalModesTest, MouseCaptureOnlyWhenTheSettingAsksForIt) {
  {
    auto modes = open(kPlain, /*mouse=*/false);
    EXPECT_FALSE(modes.mouse_captured);
  }
  EXPECT_EQ(backend->take(), (Log{"cursor show", "alt off", "raw off"}));
}

// The failing step is not undone itself, just the ones before it, in reverse. If "cursor hide"
// fails, the log goes on with "alt off" and "raw off" and has no "cursor show". After a complete
// rollback the flags are clear, so destroying the record adds no further steps.
TEST_F(TerminalModesTest, FailedOpenLeavesWhatWasEnteredAndReportsTheEnteringError) {
  struct Case {
    std::string failing;
    Log log;
  } cases[] = {
      {"raw on", {"raw on (failed)"}},
      {"alt on", {"raw on", "alt on (failed)", "raw off"}},
      {"cursor hide", {"raw on", "alt on", "cursor hide (failed)", "alt off", "raw off"}},
      {"mouse on", {"raw on", "alt on", "cursor hide", "mouse on (failed)", "cursor show", "alt off", "raw off"}},
  };
  for (const auto& c : cases) {
    auto fake = std::make_shared<FakeBackend>();
    fake->fail(c.failing);
    auto modes = TerminalModes::open(kPlain, true, false, fake);
    ASSERT_FALSE(modes.has_value()) << c.failing;
    EXPECT_EQ(modes.error().display_with_step(), c.failing + " failed");
    EXPECT_EQ(fake->log, c.log) << c.failing;
  }
}

// Here the caller gets the entering error by itself; the failed rollback is not added to the
// message, unlike in acquire().
TEST_F(TerminalModesTest, FailedOpenWhoseRollbackFailsTooTriesAgainWhenDropped) {
  backend->fail("alt on");
  backend->fail("raw off");
  auto modes = TerminalModes::open(kPlain, true, false, backend);
  ASSERT_FALSE(modes.has_value());
  EXPECT_EQ(modes.error().display_with_step(), "alt on failed");
  // The open's own rollback, then the record's drop: once, and again because raw mode stays recorded.
  EXPECT_EQ(backend->take(), (Log{"raw on", "alt on (failed)", "raw off (failed)", "raw off (failed)", "raw off (failed)"}));
}

// An error does not stop the leaving, because each mode left on would spoil the shell that comes
// next. Both "mouse off" and "alt off" fail here, and the first of them is the one returned.
TEST_F(TerminalModesTest, LeaveTriesEveryStepAndReturnsTheFirstError) {
  auto modes = open(kUlmar);
  modes.decorations_pending = true;
  backend->fail("mouse off", 1);
  backend->fail("alt off", 1);
  auto left = modes.leave_modes();
  ASSERT_FALSE(left.has_value());
  EXPECT_EQ(left.error().display_with_step(), "mouse off failed");
  EXPECT_EQ(backend->take(), (Log{"write shapes clear", "write progress reset", "mouse off (failed)", "cursor show",
                                  "alt off (failed)", "raw off"}));
  // The flags say what is still on; entering again repeats only the steps whose flags are false.
  EXPECT_TRUE(modes.mouse_captured && modes.alternate_screen);
  EXPECT_FALSE(modes.raw_mode || modes.cursor_hidden || modes.decorations_pending);
  ASSERT_TRUE(modes.enter_modes().has_value());
  EXPECT_EQ(backend->take(), (Log{"raw on", "cursor hide"}));
  // With all flags set, entering again is a no-op.
  ASSERT_TRUE(modes.enter_modes().has_value());
  EXPECT_TRUE(backend->take().empty());
}

// The destructor's first pass clears three flags and fails at the cursor; since that flag is still
// set it makes another pass, which repeats "cursor show" alone.
TEST_F(TerminalModesTest, DropLeavesASecondTimeWhileSomethingIsStillRecorded) {
  {
    auto modes = open();
    backend->fail("cursor show", 1);
  }
  EXPECT_EQ(backend->take(), (Log{"mouse off", "cursor show (failed)", "alt off", "raw off", "cursor show"}));
}

TEST_F(TerminalModesTest, ReleaseAndAcquireAroundASuspension) {
  auto modes = open(kUlmar);
  modes.decorations_pending = true;
  ASSERT_TRUE(modes.release().has_value());
  EXPECT_FALSE(modes.acquired);
  EXPECT_TRUE(all_flags_clear(modes));
  EXPECT_EQ(backend->take(), (Log{"write shapes clear", "write progress reset", "mouse off", "cursor show", "alt off",
                                  "raw off"}));
  // A second release finds nothing acquired and succeeds without a step, and the same holds for
  // the second acquire() further down.
  ASSERT_TRUE(modes.release().has_value());
  EXPECT_TRUE(backend->take().empty());

  // Decorations written while released are cleared before the cursor is hidden; progress is reset.
  modes.decorations_pending = true;
  ASSERT_TRUE(modes.acquire().has_value());
  EXPECT_TRUE(modes.acquired);
  EXPECT_EQ(backend->take(), (Log{"raw on", "alt on", "write shapes clear", "write progress reset", "cursor hide",
                                  "mouse on", "write progress reset"}));
  ASSERT_TRUE(modes.acquire().has_value());
  EXPECT_TRUE(backend->take().empty());
}

// Covers both endings of a failed acquisition. When the rollback succeeds, the error is that of
// the failing step alone. When the rollback fails too, the message names both errors.
TEST_F(TerminalModesTest, FailedAcquisitionRollsBack) {
  auto modes = open();
  ASSERT_TRUE(modes.release().has_value());
  backend->take();

  backend->fail("cursor hide", 1);
  auto acquired = modes.acquire();
  ASSERT_FALSE(acquired.has_value());
  EXPECT_EQ(acquired.error().display_with_step(), "cursor hide failed");
  EXPECT_EQ(backend->take(), (Log{"raw on", "alt on", "cursor hide (failed)", "alt off", "raw off"}));
  EXPECT_FALSE(modes.acquired);

  // The first attempt was rolled back completely, so this one starts again from "raw on".
  backend->fail("mouse on", 1);
  backend->fail("alt off", 1);
  acquired = modes.acquire();
  ASSERT_FALSE(acquired.has_value());
  EXPECT_EQ(acquired.error().display_with_step(),
            "terminal acquisition failed: mouse on failed; rollback failed: alt off failed");
  EXPECT_EQ(backend->take(), (Log{"raw on", "alt on", "cursor hide", "mouse on (failed)", "cursor show",
                                  "alt off (failed)", "raw off"}));
  EXPECT_FALSE(modes.acquired);
  // The alternate screen could not be left, so its flag stays set although the record counts as
  // not acquired. That flag is what lets a later leave try again.
  EXPECT_TRUE(modes.alternate_screen);
}

// A release that fails partway is undone by entering again, so the caller is not left with half a
// terminal. The result is an error in both cases; acquired tells which side the record ended on.
TEST_F(TerminalModesTest, FailedReleaseIsRestoredOrCombined) {
  auto modes = open();
  backend->fail("alt off", 1);
  auto released = modes.release();
  ASSERT_FALSE(released.has_value());
  EXPECT_EQ(released.error().display_with_step(), "alt off failed");
  // Restored: only what was really left is entered again, and the record stays acquired.
  EXPECT_EQ(backend->take(), (Log{"mouse off", "cursor show", "alt off (failed)", "raw off", "raw on", "cursor hide",
                                  "mouse on"}));
  EXPECT_TRUE(modes.acquired);

  // Now the restoration fails as well, at its first step. It stops there, the record counts as
  // released, and the message joins both errors.
  backend->fail("cursor show", 1);
  backend->fail("raw on", 1);
  released = modes.release();
  ASSERT_FALSE(released.has_value());
  EXPECT_EQ(released.error().display_with_step(),
            "terminal release failed: cursor show failed; best-effort restoration failed: raw on failed");
  EXPECT_FALSE(modes.acquired);
  EXPECT_EQ(backend->take(), (Log{"mouse off", "cursor show (failed)", "alt off", "raw off", "raw on (failed)"}));
}

// Two similar fields are kept apart here: mouse_capture is the setting that was asked for,
// mouse_captured is what the terminal was really told.
TEST_F(TerminalModesTest, InputSettingsChangeCaptureOnlyWhileAcquired) {
  auto modes = open();
  ASSERT_TRUE(modes.apply_input_settings(false, false).has_value());
  EXPECT_EQ(backend->take(), Log{"mouse off"});
  EXPECT_FALSE(modes.mouse_captured);
  ASSERT_TRUE(modes.apply_input_settings(true, false).has_value());
  EXPECT_EQ(backend->take(), Log{"mouse on"});

  ASSERT_TRUE(modes.release().has_value());
  backend->take();
  // While released, the setting is stored without touching the terminal, and the acquisition below
  // follows it by leaving out "mouse on".
  ASSERT_TRUE(modes.apply_input_settings(false, false).has_value());
  EXPECT_TRUE(backend->take().empty());
  EXPECT_FALSE(modes.mouse_capture);
  ASSERT_TRUE(modes.acquire().has_value());
  EXPECT_EQ(backend->take(), (Log{"raw on", "alt on", "cursor hide"}));

  backend->fail("mouse on", 1);
  auto applied = modes.apply_input_settings(true, true);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().display_with_step(), "mouse on failed");
  // The new settings are kept even though the step failed, so a later acquisition works from what
  // was asked for.
  EXPECT_TRUE(modes.mouse_capture && modes.seamless_pane_controls);
  EXPECT_FALSE(modes.mouse_captured);
}

// The capabilities and the setting would allow a claim, but keyboard_enhancement is false. Sending
// a command and switching the setting off and on again then succeed without writing a byte.
TEST_F(TerminalModesTest, PaneControlsAreNeverClaimedWithoutKeyboardEnhancement) {
  auto modes = open(kUlmar, false, /*seamless=*/true);
  EXPECT_FALSE(modes.pane_controls_claimed);
  ASSERT_TRUE(modes.send_pane_command(ulmar::PaneCommand::Navigate, ulmar::PaneDirection::Left).has_value());
  ASSERT_TRUE(modes.apply_input_settings(false, false).has_value());
  ASSERT_TRUE(modes.apply_input_settings(false, true).has_value());
  EXPECT_TRUE(backend->take().empty());
}

TEST_F(TerminalModesTest, ClaimedPaneControlsCarryCommandsAndAreReleased) {
  auto modes = open(kUlmar, false, true);
  modes.keyboard_enhancement = true;  // nothing in the program sets it; here it opens the claim path
  ASSERT_TRUE(modes.claim_pane_controls().has_value());
  EXPECT_TRUE(modes.pane_controls_claimed);
  ASSERT_TRUE(modes.send_pane_command(ulmar::PaneCommand::Navigate, ulmar::PaneDirection::Left).has_value());
  // Resizing is not among the capabilities, so this succeeds silently and the log below holds the
  // navigation command alone.
  ASSERT_TRUE(modes.send_pane_command(ulmar::PaneCommand::Resize, ulmar::PaneDirection::Left).has_value());
  EXPECT_EQ(backend->take(), (Log{"write claim", "write navigate left"}));
  ASSERT_TRUE(modes.apply_input_settings(false, false).has_value());
  EXPECT_EQ(backend->take(), Log{"write release"});
  EXPECT_FALSE(modes.pane_controls_claimed);

  // Both the claim and the release meant to undo it fail. It is then unknown what the terminal
  // holds, so the claimed flag stays set and the error names both steps.
  backend->fail("write claim", 1);
  backend->fail("write release", 1);
  auto claimed = modes.apply_input_settings(false, true);
  ASSERT_FALSE(claimed.has_value());
  EXPECT_EQ(claimed.error().display_with_step(),
            "pane-control claim failed: write claim failed; rollback failed: write release failed");
  EXPECT_TRUE(modes.pane_controls_claimed);
  modes.keyboard_enhancement = false;
}

// Spells the bytes out as literals. The fake backend recognises sequences by calling the same
// builders the program uses, so a wrong byte in a builder would go unnoticed in the tests above.
TEST(TerminalSequences, PaneAndDecorationBytes) {
  EXPECT_EQ(ulmar::empty_shape_frame(), "\x1b]777;ulmar;1;shapes;\x1b\\");
  EXPECT_EQ(ulmar::claim_pane_controls_sequence(), "\x1b]777;ulmar;1;pane-controls;claim\x1b\\");
  EXPECT_EQ(ulmar::release_pane_controls_sequence(), "\x1b]777;ulmar;1;pane-controls;release\x1b\\");
  EXPECT_EQ(ulmar::pane_command_sequence(ulmar::PaneCommand::Resize, ulmar::PaneDirection::Up),
            "\x1b]777;ulmar;1;resize;up\x1b\\");
  EXPECT_EQ(progress_reset_sequence(), "\x1b]9;4;0\x1b\\");
}

}  // namespace
}  // namespace ovix::terminal
