#pragma once

// Commit and amend. Before Git records anything the executor proves that the repository is still
// what the commit composer showed: no operation in progress, HEAD at the same commit (or still
// unborn), and a fresh status with the same staged changes and conflict count. The message then
// goes to a private file in the Git directory that Git reads with `commit --file`; the file is
// gone again before the executor returns, however it returns.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/command/git_command.hpp"
#include "git/command/git_settings.hpp"
#include "git/mutation/mutation_progress.hpp"
#include "git/mutation/mutation_request.hpp"
#include "git/mutation/mutation_result.hpp"
#include "platform/atomic_file.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::mutation {

// The message file is this prefix and six random characters, inside the Git directory.
inline constexpr std::string_view kCommitMessagePrefix = "ovix-commit-";

// The file's bytes: the message unchanged (comment lines included; Git strips them), with one
// line feed added when it does not already end with one, so an empty message is one line feed.
std::string commit_message_file_bytes(std::string_view message);

// `commit --file FILE --cleanup=strip`, and `--amend` when amending. Hooks run inside it and may
// print without bound, so its standard error may be cut at the limit rather than turn a commit
// Git made into an output-limit failure.
GitCommand commit_command(const std::filesystem::path& repository, const std::filesystem::path& message_file,
                          bool amend);

// Checks, reports WritingCommitMessage, writes the message file, reports ApplyingMutation and
// runs the commit. Check failures leave the repository untouched; only a failing commit sets
// may-have-changed. Nothing on success. `calls` reach the file system for the message file.
std::optional<MutationOutcome> run_commit_mutation(const MutationRequest& request, const CommitPayload& payload,
                                                   const GitSettings& settings, const platform::CancelToken& cancel,
                                                   const MutationProgress& progress,
                                                   const platform::FileCalls& calls = platform::system_file_calls());

}  // namespace ovix::git::mutation
