#pragma once

// The one place where the results of background work come in. Every job answers on a channel
// (the load slots', the diff worker's, the configuration writer's, the two queues'); the inbox
// empties them in the loop's order and holds the result bell that ends the loop's input wait.

#include <expected>
#include <vector>

#include "app/app.hpp"
#include "input/key_input.hpp"
#include "input/mouse_input.hpp"
#include "platform/io_error.hpp"
#include "shell/execute_effects.hpp"
#include "shell/shell_terminal.hpp"
#include "shell/workers.hpp"

namespace ovix::shell {

class ResultInbox {
 public:
  explicit ResultInbox(Workers& workers) : workers_(workers) {}

  // Readable while a result was sent since the last drain; -1 when there is no bell (the loop
  // then wakes at its tick only).
  int bell_fd() const;

  // Silences the bell, so that a result sent from here on wakes the next wait, then applies every
  // channel's results in arrival order, channel by channel: discovery, diffs, configuration (a
  // load that is not the newest is dropped; an applied one first forgets a half-typed key
  // sequence and a drag in progress), preview saves, history pages, commit details, commit files,
  // the refs pair's halves, remotes, path identities, repository changes, synchronisations. A
  // slot or queue is told about each answer before it is applied, so that the request waiting
  // behind it starts first. Stops at a quit or an error.
  //
  // A result that asks for a frame and for reads only (the preview, the lists, the configuration,
  // not a repository load) has its reads started after that frame is drawn: the frame shows the
  // result without waiting for their job threads to start, and the reads start right after it. Until
  // then, what any later result asks for waits behind them, so requests still start in the order
  // they were made.
  std::expected<Flow, platform::IoError> drain(app::App& app, ShellTerminal& shell, bool& needs_redraw,
                                               input::PendingKeys& pending_keys, input::PointerCapture& pointer);

  // Whether reads wait for the next frame.
  bool holds_reads() const { return !after_frame_.empty(); }

  // Starts the reads that waited for the frame just drawn, in order.
  std::expected<Flow, platform::IoError> start_after_frame(app::App& app, ShellTerminal& shell, bool& needs_redraw);

 private:
  // Applies `action` and performs its effects, or keeps them for after the frame.
  std::expected<Flow, platform::IoError> apply(app::App& app, app::Action action, ShellTerminal& shell,
                                               bool& needs_redraw);

  Workers& workers_;
  std::vector<app::Effects> after_frame_;
};

}  // namespace ovix::shell
