#pragma once

// The one place where the results of background work come in. Every job answers on a channel
// (the load slots', the diff worker's, the configuration writer's, the two queues'); the inbox
// empties them in the loop's order and holds the result bell that ends the loop's input wait.

#include <expected>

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
  std::expected<Flow, platform::IoError> drain(app::App& app, ShellTerminal& shell, bool& needs_redraw,
                                               input::PendingKeys& pending_keys, input::PointerCapture& pointer);

 private:
  Workers& workers_;
};

}  // namespace ovix::shell
