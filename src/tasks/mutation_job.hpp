#pragma once

// One queued repository change on its own thread: it announces the request, runs the executor
// with the mutation settings and a token nobody else holds (a started change is never stopped),
// forwards the stages the executor reaches, and answers exactly once.

#include <expected>
#include <functional>

#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/cancel_token.hpp"
#include "platform/io_error.hpp"
#include "tasks/channel.hpp"

namespace ovix::tasks {

// The executor the job calls: request, settings, the job's token, and the reporter of the stages
// it reaches. It answers every failure inside its result. The program runs
// `git::mutation::run_mutation`; tests put their own in its place.
using MutationService =
    std::function<git::mutation::MutationResult(const git::mutation::MutationRequest&, const git::GitSettings&,
                                                const platform::CancelToken&, const git::mutation::MutationProgress&)>;

// The job body: Started, then the executor with the mutation settings (`mutation_settings()`), a
// token nobody else holds and a reporter that sends Progress with the request's worktree path and
// id, then one Finished. An executor that throws still answers, with a failed outcome
// "background job failed: {}". Sends that find the receiver gone are dropped.
void run_mutation(const MutationService& service, const Sender<git::mutation::MutationTaskEvent>& events,
                  const git::mutation::MutationRequest& request);

// Starts `run_mutation` on a job thread that owns the request and its own sender.
std::expected<void, platform::IoError> spawn_mutation(MutationService service,
                                                      Sender<git::mutation::MutationTaskEvent> events,
                                                      git::mutation::MutationRequest request);

}  // namespace ovix::tasks
