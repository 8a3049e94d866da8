#pragma once

// One queued repository change on its own thread: it announces the request, runs the executor
// with the mutation settings and a token nobody else holds (a started change is never stopped),
// forwards the stages the executor reaches, and answers exactly once.

#include <expected>
#include <functional>

#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::tasks {

using MutationStageReporter = std::function<void(git::mutation::MutationStage)>;

// The executor the job calls: request, settings, the job's token, and the reporter of the stages
// it reaches. It answers every failure inside its result.
using MutationService =
    std::function<git::mutation::MutationResult(const git::mutation::MutationRequest&, const git::GitSettings&,
                                                const platform::CancelToken&, const MutationStageReporter&)>;

// "git", 30 s, 16 MiB of standard output, 16 KiB of standard error.
git::GitSettings mutation_git_settings();

// The job body: Started, Progress for each stage, then one Finished. An executor that throws
// still answers, with a failed outcome "background job failed: {}". Sends that find the receiver
// gone are dropped.
void run_mutation(const MutationService& service, const Sender<git::mutation::MutationTaskEvent>& events,
                  const git::mutation::MutationRequest& request);

// Starts `run_mutation` on a job thread that owns the request and its own sender.
std::expected<void, platform::IoError> spawn_mutation(MutationService service,
                                                      Sender<git::mutation::MutationTaskEvent> events,
                                                      git::mutation::MutationRequest request);

// Stands in for the executor until it is built: runs no Git and fails at once with
// "repository changes are not built yet" (class UnsupportedCapability).
git::mutation::MutationResult unbuilt_mutation_service(const git::mutation::MutationRequest& request,
                                                       const git::GitSettings& settings,
                                                       const platform::CancelToken& cancel,
                                                       const MutationStageReporter& report);

}  // namespace ovix::tasks
