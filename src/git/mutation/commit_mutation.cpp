#include "git/mutation/commit_mutation.hpp"

#include <cstdint>
#include <variant>

#include "git/command/runner.hpp"
#include "git/repository/operation.hpp"
#include "git/status/load_status.hpp"
#include "git/status/staged_change.hpp"
#include "git/utf8_text.hpp"
#include "platform/temporary_file.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::mutation {

namespace {

using Checked = std::optional<MutationOutcome>;

constexpr const char* kOperationChanged = "repository operation state changed; refresh before committing";
constexpr const char* kHeadChanged = "HEAD changed after the commit composer opened; refresh required";
constexpr const char* kStagedChanged = "the staged snapshot changed after the commit composer opened; refresh required";

// Only the commit counts: the composer shows what will be recorded on top of it, so another
// branch name at the same commit, or HEAD detached at it, changes nothing the user saw.
Checked check_head(const MutationRequest& request, const GitSettings& settings, const platform::CancelToken& cancel) {
  // 128 is how Git says there is no HEAD commit (an unborn branch).
  auto ran = run(
      settings,
      GitCommand::make(request.repository_path, {"rev-parse", "--verify", "HEAD"}).with_accepted_exit_codes({0, 128}),
      cancel);
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), false, false);
  std::optional<std::string> current;
  if (ran->exit_code == 0) {
    const std::string text = platform::lossy_utf8(ran->stdout_bytes);
    current = std::string(trim_unicode_whitespace(text));
  }
  const auto expected = request.expected_head.commit_id();
  const bool same = expected ? current && *current == *expected : !current;
  if (!same) return MutationOutcome::stale(request, kHeadChanged);
  return std::nullopt;
}

Checked check_staged(const MutationRequest& request, const CommitPayload& payload, const GitSettings& settings,
                     const platform::CancelToken& cancel) {
  auto map = status::load_status(settings, cancel, request.repository_path);
  if (!map) {
    if (const auto* git = std::get_if<repository::RepositoryError::Git>(&map.error().value)) {
      return MutationOutcome::from_git_error(request, git->error, false, false);
    }
    return MutationOutcome::invalid_scope(request, map.error().display());
  }
  const auto now = status::staged_changes(*map);
  if (now.changes != payload.staged || static_cast<std::uint64_t>(now.conflicted) != payload.conflict_count) {
    return MutationOutcome::stale(request, kStagedChanged);
  }
  if (now.conflicted != 0) {
    return MutationOutcome::invalid_scope(request,
                                          "unresolved conflicts must be resolved and staged before committing");
  }
  // An amend with nothing staged rewrites only the message.
  if (request.kind == MutationKind::Commit && now.changes.empty()) {
    return MutationOutcome::invalid_scope(request, "there are no staged changes to commit");
  }
  return std::nullopt;
}

}  // namespace

std::string commit_message_file_bytes(std::string_view message) {
  std::string bytes(message);
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  return bytes;
}

GitCommand commit_command(const std::filesystem::path& repository, const std::filesystem::path& message_file,
                          bool amend) {
  std::vector<std::string> args{"commit", "--file", message_file.native(), "--cleanup=strip"};
  if (amend) args.emplace_back("--amend");
  auto command = GitCommand::make(repository, std::move(args)).as(GitAccess::Change);
  command.allow_stderr_truncation = true;
  return command;
}

std::optional<MutationOutcome> run_commit_mutation(const MutationRequest& request, const CommitPayload& payload,
                                                   const GitSettings& settings, const platform::CancelToken& cancel,
                                                   const MutationProgress& progress, const platform::FileCalls& calls) {
  // Merges, rebases and the like are concluded with continue, never with a plain commit.
  auto operation = repository::detect_operation(payload.git_dir);
  if (!operation) return MutationOutcome::invalid_scope(request, operation.error().display());
  if (*operation) return MutationOutcome::stale(request, kOperationChanged);
  if (auto refused = check_head(request, settings, cancel)) return refused;
  if (auto refused = check_staged(request, payload, settings, cancel)) return refused;

  progress.report(MutationStage::WritingCommitMessage);
  // Inside the Git directory, never the shared temporary folder: nobody else can have put a name
  // there first, and the file is as private as the repository.
  auto file = platform::TemporaryFile::create(payload.git_dir, kCommitMessagePrefix,
                                              commit_message_file_bytes(payload.message), calls);
  if (!file) {
    // A full disk or a read-only Git directory: the request was sound, the machine refused.
    return MutationOutcome::make(request, MutationFailureClass::Io, std::nullopt, "", false,
                                 "could not create or write secure commit message file: " + file.error().display(),
                                 false);
  }

  progress.report(MutationStage::ApplyingMutation);
  auto ran =
      run(settings, commit_command(request.repository_path, file->path(), request.kind == MutationKind::Amend), cancel);
  file->remove();
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), true, false);
  return std::nullopt;
}

}  // namespace ovix::git::mutation
