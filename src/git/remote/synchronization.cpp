/*
 * Carries one request through the HEAD check, the building of its command line, the Git run and
 * the reading of its result, leaving at the first step that fails. A fetch streams its output
 * through a line splitter to the reporter, while pulls and pushes report nothing as they run.
 * Around a fetch or pull a Receive is opened before Git starts and settled afterwards, unless the
 * sweep after a stopped run did not succeed. A push is decided by its parsed porcelain.
 */
#include "git/remote/synchronization.hpp"

#include <optional>

#include "git/command/runner.hpp"
#include "git/remote/abandoned_packs.hpp"
#include "git/remote/failure_classification.hpp"
#include "git/remote/head_check.hpp"
#include "git/remote/progress_line_splitter.hpp"
#include "git/remote/push_porcelain.hpp"
#include "git/remote/sync_arguments.hpp"
#include "git/remote/sync_outcome.hpp"

namespace ovix::git::remote {

SyncResult run_synchronization(const SyncRequest& request, const GitSettings& settings,
                               const platform::CancelToken& cancel, const ProgressReporter& reporter) {
  reporter(SyncProgress{SyncProgress::Starting{}});
  const HeadCheck check = read_head_identity(request, settings, cancel);
  if (!std::holds_alternative<HeadCheck::Unchanged>(check.value)) return verify_head_unchanged(request, check);

  auto command = synchronization_arguments(request);
  if (!command) {
    return synchronization_outcome(request, GitFailureKind{GitFailureKind::InvalidData{}}, std::nullopt, {},
                                   command.error().display(), {});
  }

  const bool push = is_push_kind(request.kind);
  // Read before Git starts, on the clock of file timestamps; the Receive and the later sweep share
  // this one starting point.
  const auto started = std::filesystem::file_time_type::clock::now();
  std::optional<Receive> receive;
  if (!push) receive.emplace(request.worktree, started);
  std::expected<GitOutput, GitProcessError> output;
  if (request.kind == SyncKind::Fetch) {
    ProgressLineSplitter splitter;
    output = run_with_progress(settings, *command, cancel,
                               [&](std::string_view chunk) { progress_line_splitter(splitter, chunk, reporter); });
    splitter.finish(reporter);
  } else if (push) {
    // Exit 1 is how Git reports a rejected ref; the porcelain says which and why.
    output = run(settings, std::move(*command).with_accepted_exit_codes({0, 1}), cancel);
  } else {
    output = run(settings, *command, cancel);
  }
  if (!output) {
    // A fetch or pull that was stopped (by ovix, or by a signal from outside) leaves the pack it
    // was receiving; what it received is lost anyway. Unswept, it stays for the run's tear-down.
    const auto& why = output.error().value;
    const auto* exited = std::get_if<GitProcessError::Exited>(&why);
    const bool stopped = std::holds_alternative<GitProcessError::Cancelled>(why) ||
                         std::holds_alternative<GitProcessError::TimedOut>(why) || (exited && !exited->code);
    // When Git ended by itself the sweep is skipped and the Receive settles at once. For a push
    // `receive` is empty, so neither happens.
    if (receive && (!stopped || remove_abandoned_packs_of(request.worktree, settings, started))) receive->settle();
    // `why` and `exited` point into this error, so it is moved out only after their last use.
    return classify_git_failure(request, std::move(output.error()));
  }
  if (receive) receive->settle();

  if (!push) {
    reporter(SyncProgress{SyncProgress::Finalizing{}});
    return SyncSuccess{.request = request, .push_report = std::nullopt};
  }
  SyncResult result = parse_push_porcelain(request, PushOutput{.stdout_bytes = output->stdout_bytes,
                                                               .stderr_bytes = output->stderr_bytes,
                                                               .exit_code = output->exit_code,
                                                               .stderr_truncated = output->stderr_truncated});
  // A rejected push also gets this far, since exit 1 was accepted, but its parsed result is then a
  // SyncOutcome and Finalizing is not reported.
  if (std::holds_alternative<SyncSuccess>(result)) reporter(SyncProgress{SyncProgress::Finalizing{}});
  return result;
}

}  // namespace ovix::git::remote
