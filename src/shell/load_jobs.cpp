/*
 * Runs each load on a job thread and gathers the resulting actions in one channel, keeping the
 * latest cancel token of each effect kind. A job owns copies of its effect, token and sender, so
 * it uses nothing of this object while it runs.
 */
#include "shell/load_jobs.hpp"

#include "platform/log.hpp"
#include "tasks/job_thread.hpp"
#include "tasks/perform_load.hpp"

namespace ovix::shell {

LoadJobs::LoadJobs() : results_(tasks::make_channel<app::Action>()) {}

LoadJobs::~LoadJobs() {
  for (auto& token : running_) {
    if (token) token->cancel();
  }
}

std::expected<void, platform::IoError> LoadJobs::start(const app::Effect& effect) {
  auto& running = running_[effect.kind()];
  if (running) running->cancel();
  platform::CancelToken token;
  running = token;
  auto sender = results_.first;
  return tasks::start_job_thread([effect, token, sender]() {
    std::optional<std::vector<app::Action>> results;
    // A load that throws is logged and sends no action.
    try {
      results = tasks::perform_load(effect, token);
    } catch (...) {
      platform::log::write(platform::log::Level::Error, "ovix::tasks", "background job failed",
                           {{"error", tasks::current_exception_text()}});
      return;
    }
    if (!results) return;
    for (auto& action : *results) sender.send(std::move(action));
  });
}

}  // namespace ovix::shell
