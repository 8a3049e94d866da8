#include "tasks/mutation_job.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "tasks/job_thread.hpp"

namespace ovix::tasks {

namespace {

using git::mutation::MutationFailureClass;
using git::mutation::MutationOutcome;
using git::mutation::MutationRequest;
using git::mutation::MutationTaskEvent;

MutationOutcome failed(const MutationRequest& request, MutationFailureClass failure_class, std::string message,
                       bool may_have_changed) {
  MutationOutcome outcome;
  outcome.worktree = request.worktree_path;
  outcome.repository = request.repository_path;
  outcome.paths = request.paths;
  outcome.hunk_ids = request.hunk_ids;
  outcome.labels = request.labels;
  outcome.message = std::move(message);
  outcome.request_id = request.request_id;
  outcome.kind = request.kind;
  outcome.sub_kind = request.sub_kind;
  outcome.may_have_changed = may_have_changed;
  outcome.failure_class = failure_class;
  return outcome;
}

}  // namespace

git::GitSettings mutation_git_settings() {
  return git::GitSettings{.program = "git",
                          .timeout = std::chrono::seconds(30),
                          .stdout_limit = 16 * 1024 * 1024,
                          .stderr_limit = 16 * 1024};
}

void run_mutation(const MutationService& service, const Sender<MutationTaskEvent>& events,
                  const MutationRequest& request) {
  events.send(MutationTaskEvent{MutationTaskEvent::Started{request}});
  const git::GitSettings settings = mutation_git_settings();
  const platform::CancelToken private_token;
  const MutationStageReporter report = [&](git::mutation::MutationStage stage) {
    events.send(MutationTaskEvent{MutationTaskEvent::Progress{request.worktree_path, request.request_id, stage}});
  };
  git::mutation::MutationResult result;
  try {
    result = service(request, settings, private_token, report);
  } catch (...) {
    // What the executor did before it threw is unknown: the application refreshes to find out.
    result = failed(request, MutationFailureClass::Command, "background job failed: " + current_exception_text(), true);
  }
  events.send(MutationTaskEvent{MutationTaskEvent::Finished{std::move(result)}});
}

std::expected<void, platform::IoError> spawn_mutation(MutationService service, Sender<MutationTaskEvent> events,
                                                      MutationRequest request) {
  return start_job_thread([service = std::move(service), events = std::move(events), request = std::move(request)] {
    run_mutation(service, events, request);
  });
}

git::mutation::MutationResult unbuilt_mutation_service(const MutationRequest& request, const git::GitSettings&,
                                                       const platform::CancelToken&, const MutationStageReporter&) {
  return failed(request, MutationFailureClass::UnsupportedCapability, "repository changes are not built yet", false);
}

}  // namespace ovix::tasks
