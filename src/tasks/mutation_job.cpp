/*
 * Runs one repository change and reports it as a series of events: Started, the stages reached,
 * then Finished. The result is either what the service returned or, when it threw, an outcome
 * built from the exception.
 */
#include "tasks/mutation_job.hpp"

#include <string>
#include <utility>

#include "git/mutation/run_mutation.hpp"
#include "tasks/job_thread.hpp"

namespace ovix::tasks {

namespace {

using git::mutation::MutationFailureClass;
using git::mutation::MutationOutcome;
using git::mutation::MutationRequest;
using git::mutation::MutationTaskEvent;

}  // namespace

void run_mutation(const MutationService& service, const Sender<MutationTaskEvent>& events,
                  const MutationRequest& request) {
  // Sent before the settings are read and the service is called, so the receiver knows of the
  // request before a stage of it arrives.
  events.send(MutationTaskEvent{MutationTaskEvent::Started{request}});
  const git::GitSettings settings = git::mutation::mutation_settings();
  const platform::CancelToken private_token;
  // The reporter keeps a reference to events, which outlives it because both are used only within
  // this call.
  const auto progress =
      git::mutation::MutationProgress::for_request(request, [&events](MutationTaskEvent event) {
        events.send(std::move(event));
      });
  git::mutation::MutationResult result;
  try {
    result = service(request, settings, private_token, progress);
  } catch (...) {
    // What the executor did before it threw is unknown: the application refreshes to find out.
    result = MutationOutcome::make(request, MutationFailureClass::Command, std::nullopt, "", false,
                                   "background job failed: " + current_exception_text(), true);
  }
  events.send(MutationTaskEvent{MutationTaskEvent::Finished{std::move(result)}});
}

std::expected<void, platform::IoError> spawn_mutation(MutationService service, Sender<MutationTaskEvent> events,
                                                      MutationRequest request) {
  // The closure owns service, events and request, since run_mutation takes all three by reference
  // and the caller may be gone by then.
  return start_job_thread([service = std::move(service), events = std::move(events), request = std::move(request)] {
    run_mutation(service, events, request);
  });
}

}  // namespace ovix::tasks
