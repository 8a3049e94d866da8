#pragma once

// The repository loads of a run (discovery, history pages, commit details and files, the refs
// with the stashes, the remotes): each effect runs `tasks::perform_load` on a detached job thread
// and its result actions come back through one channel that the event loop empties. A newer
// request of a kind raises the cancel flag of the job it supersedes; the application drops a
// superseded result by its request id. Dropping this raises every flag still held.

#include <array>
#include <expected>
#include <optional>

#include "app/action.hpp"
#include "app/effect.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::shell {

class LoadJobs {
 public:
  LoadJobs();
  ~LoadJobs();
  LoadJobs(const LoadJobs&) = delete;
  LoadJobs& operator=(const LoadJobs&) = delete;

  // Starts the load `effect` asks for (`tasks::performs_load` must hold). Fails only when no
  // thread can be started.
  std::expected<void, platform::IoError> start(const app::Effect& effect);

  // The oldest result action that arrived, without waiting.
  std::optional<app::Action> try_recv() { return results_.second.try_recv(); }

 private:
  std::pair<tasks::Sender<app::Action>, tasks::Receiver<app::Action>> results_;
  std::array<std::optional<platform::CancelToken>, app::Effect::kCount> running_;  // by effect kind
};

}  // namespace ovix::shell
