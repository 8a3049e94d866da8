#pragma once

// The body of a run between start-up and tear-down, on the one user-interface thread. Each turn:
// draw when a frame was asked for, start the reads that waited for that frame (see ResultInbox),
// empty the result channels without blocking, then either issue the 100 ms tick or wait for one
// terminal event until it is due. A result sent meanwhile rings the result bell, which ends that
// wait, so it is applied and drawn in the next turn.

#include <chrono>
#include <expected>

#include "app/app.hpp"
#include "input/key_input.hpp"
#include "input/mouse_input.hpp"
#include "platform/io_error.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"
#include "terminal/input.hpp"
#include "ui/hit_map.hpp"

namespace ovix::shell {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kTickInterval{100};

// What the loop keeps between turns; nothing of it is shared with other threads.
struct LoopState {
  bool needs_redraw = true;
  bool first_frame = true;
  Clock::time_point tick_deadline;
  ui::HitMap hits;  // of the last frame presented
  input::PendingKeys pending_keys;
  input::PointerCapture pointer;
  Clock::time_point started;  // the run's start instant, for the first-frame event
};

// The loop's start state: the hit map empty and stamped with the application's layout generation.
LoopState initial_loop_state(const app::App& app, Clock::time_point started);

// Where a key goes, as the application stands now.
input::InputContext input_context(const app::App& app);

// Runs turns until an action quits (success) or an error ends the run.
std::expected<void, platform::IoError> run_event_loop(LoopState& loop, app::App& app, ShellTerminal& shell,
                                                      Workers& workers, terminal::Input& input);

}  // namespace ovix::shell
