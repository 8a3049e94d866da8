#pragma once

// The one entry point through which every Git command of the system runs.
//
// Promises: Git and everything it starts in its process group are killed on every path, so no
// such process outlives the run; each output stream is captured up to its limit and drained to
// its end beyond it (a limit never turns into a hang); the run ends within the time-out, and
// within one 10 ms polling pass after the cancel flag is raised. Success means Git ran to its
// end, both streams were read, no limit was exceeded unless allowed, the exit code is accepted
// and standard input was written completely.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string_view>

#include "git/command/git_command.hpp"
#include "git/command/git_output.hpp"
#include "git/command/git_process_error.hpp"
#include "git/command/git_settings.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::command {

// Receives the chunks Git writes to standard error (1 to 16384 bytes each, boundaries anywhere),
// on the caller's thread while Git runs and after it exits, never after the run returns. It may
// miss chunks; the captured standard error is complete up to its limit in any case.
using ProgressSink = std::function<void(std::string_view chunk)>;

// Runs `command` with the program, time-out, limits and configuration of `settings`, and what the
// policy of its repository holds back for its access (repository_policy.hpp). Blocks the calling
// thread.
// Precedence of failures: cancelled before start; start; during the run cancellation, then
// time-out, then a failed exit check; after the exit standard-output read, standard-error read,
// standard-output limit, standard-error limit, unaccepted exit code, standard-input write.
std::expected<GitOutput, GitProcessError> run(const GitSettings& settings, const GitCommand& command,
                                              const platform::CancelToken& cancel);

// The same, handing standard-error chunks to `sink` as they arrive.
std::expected<GitOutput, GitProcessError> run_with_progress(const GitSettings& settings, const GitCommand& command,
                                                            const platform::CancelToken& cancel, const ProgressSink& sink);

}  // namespace ovix::git::command

namespace ovix::git {
using command::ProgressSink;
using command::run;
using command::run_with_progress;
}  // namespace ovix::git
