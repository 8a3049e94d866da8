/*
 * Creates, switches to and deletes local branches by running Git commands in a fixed order.
 * run_branch_mutation picks the operation from the payload; each one first runs checks that change
 * nothing, then reports ApplyingMutation and runs the commands that do change the repository. An
 * empty Checked means "go on" or, at the end, "done", while a filled one is the outcome that stops
 * the operation. Switch and delete finish with an update-ref transaction that names the expected
 * object ids, so a ref that moved after the checks makes Git refuse instead of being overwritten.
 */
#include "git/mutation/branch_mutation.hpp"

#include <variant>
#include <vector>

#include "git/command/runner.hpp"
#include "git/records.hpp"
#include "git/refs.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::mutation {

namespace {

// Runs `version`. A refusal (UnsupportedCapability, nothing changed) when the output cannot be
// read or the version is below 2.46; a runner failure as its Git error.
std::expected<GitVersion, MutationOutcome> read_git_version(const MutationRequest& request, const GitSettings& settings,
                                                            const platform::CancelToken& cancel);
// The checks; none changes the repository, a runner failure is its Git error (nothing changed).
// The branch still resolves to the listed object id, else stale.
Checked verify_branch_identity(const MutationRequest& request, const BranchRef& branch, const GitSettings& settings,
                               const platform::CancelToken& cancel);
// The branch ref is not itself a symbolic ref, else Rejected.
Checked refuse_symbolic_branch(const MutationRequest& request, std::string_view full_ref, const GitSettings& settings,
                               const platform::CancelToken& cancel);
// No worktree has the branch checked out, else Rejected.
Checked refuse_checked_out_branch(const MutationRequest& request, std::string_view full_ref,
                                  const GitSettings& settings, const platform::CancelToken& cancel);

constexpr std::string_view kStaleBranch = "branch identity changed; refresh before retrying";
constexpr std::string_view kSymbolicBranch = "symbolic local branch refs are unsupported; no ref was changed";
constexpr std::string_view kCheckedOut = "branch is checked out by a worktree; safe deletion was refused";
constexpr std::string_view kUnknownVersion =
    "could not determine whether Git supports transactional symbolic-ref updates; the worktree was not changed";
constexpr std::string_view kUnbornHead = "a branch cannot be safely deleted before HEAD has a commit";
constexpr std::string_view kNotMerged =
    "branch tip is not fully merged into current HEAD; force deletion is unavailable";
constexpr std::string_view kDeleteRefused =
    "branch or HEAD changed during compare-and-swap deletion; no ref was deleted";

// Makes Git's output comparable and showable, mainly by dropping the final newline. The trimmed
// view points into the local `text`, so it must be copied into a new string before returning.
std::string trimmed_text(std::string_view bytes) {
  const std::string text = platform::lossy_utf8(bytes);
  return std::string(trim_unicode_whitespace(text));
}

// An exit code in `accepted` reaches the caller as a normal result with its exit_code; any other
// comes back from run as an Exited error. With the default of 0 alone, a result therefore already
// means success, while callers that pass more codes must look at exit_code themselves.
GitCommand command(const MutationRequest& request, std::initializer_list<std::string_view> args,
                   std::vector<std::int32_t> accepted = {0}) {
  return GitCommand::make(request.repository_path, args).with_accepted_exit_codes(std::move(accepted));
}

// A command that changes the repository as the user asked: it runs as configured.
GitCommand change(GitCommand command) { return std::move(command).as(GitAccess::Change); }

// The commands of a switch that change the repository. A hook behind them may print more than
// the standard-error limit; that alone must not turn a finished change into a failure.
GitCommand switch_command(GitCommand command) {
  command.allow_stderr_truncation = true;
  return change(std::move(command));
}

MutationOutcome unsupported(const MutationRequest& request, std::string message) {
  return MutationOutcome::make(request, MutationFailureClass::UnsupportedCapability, std::nullopt, {}, false,
                               std::move(message), false);
}

// Carries no exit code or standard error and marks the repository as unchanged. It therefore fits
// only before the first changing command; switch_branch, which reuses a check after that point,
// rewrites the outcome.
MutationOutcome rejected(const MutationRequest& request, std::string_view message) {
  return MutationOutcome::make(request, MutationFailureClass::Rejected, std::nullopt, {}, false, std::string(message),
                               false);
}

// A failed exit's code, standard error and truncation under the given class and message.
MutationOutcome exit_outcome(const MutationRequest& request, const GitProcessError::Exited& exited,
                             MutationFailureClass failure_class, std::string_view message, bool may_have_changed) {
  return MutationOutcome::make(request, failure_class, exited.code, exited.stderr_bytes, exited.stderr_truncated,
                               std::string(message), may_have_changed);
}

// Lets Git judge the name before anything changes, then creates the branch without moving HEAD. An
// existing branch of that name is not looked for here: the branch command runs without force and
// fails on it.
Checked create_branch(const MutationRequest& request, const BranchPayload::Create& create, const GitSettings& settings,
                      const platform::CancelToken& cancel, const MutationProgress& progress) {
  // Codes 1 and 128 are accepted so that a bad name arrives as a result and can be reported as
  // invalid input with Git's own explanation, not as a failed run.
  auto format = run(settings, command(request, {"check-ref-format", "--branch", create.name}, {0, 1, 128}), cancel);
  if (!format) return MutationOutcome::from_git_error(request, format.error(), false, false);
  if (format->exit_code != 0) return MutationOutcome::invalid_scope(request, trimmed_text(format->stderr_bytes));
  progress.report(MutationStage::ApplyingMutation);
  // The planned start, not today's HEAD: the branch is made where the user saw HEAD.
  auto made =
      run(settings, change(command(request, {"branch", "--no-track", "--", create.name, create.start})), cancel);
  // The first flag is true here, unlike after the name check, because a changing command that
  // failed or was stopped may already have had an effect.
  if (!made) return MutationOutcome::from_git_error(request, made.error(), true, false);
  return std::nullopt;
}

// Works in two steps. Detaching HEAD at the branch's commit updates the index and the files;
// attaching HEAD to the branch then changes refs only, since both name the same commit. If the
// branch moves in between, the second step is refused and HEAD stays on the commit the user chose.
Checked switch_branch(const MutationRequest& request, const BranchRef& branch, const GitSettings& settings,
                      const platform::CancelToken& cancel, const MutationProgress& progress) {
  // Asked before anything changes: without symref-update in transactions the second step could not
  // run, and the user would be left with a detached HEAD.
  auto version = read_git_version(request, settings, cancel);
  if (!version) return std::move(version.error());
  if (auto refused = verify_branch_identity(request, branch, settings, cancel)) return refused;
  if (auto refused = refuse_symbolic_branch(request, branch.full_name, settings, cancel)) return refused;
  if (auto refused = refuse_checked_out_branch(request, branch.full_name, settings, cancel)) return refused;

  progress.report(MutationStage::ApplyingMutation);
  const std::string detached_at(short_oid(branch.id));
  // The object id is given, not the branch name, so the files come from the listed commit even if
  // the branch moves now.
  auto detached =
      run(settings, switch_command(command(request, {"switch", "--detach", "--no-guess", branch.id})), cancel);
  if (!detached) return MutationOutcome::from_git_error(request, detached.error(), true, false);

  // From here HEAD is detached at the branch's commit; every failure leaves it exactly there.
  if (auto refused = refuse_checked_out_branch(request, branch.full_name, settings, cancel)) {
    // The check is repeated because another worktree may have taken the branch while the files
    // were switched. It builds its outcome as if nothing had changed, so the class, the flag and
    // the message are corrected here, also when the check itself could not run.
    refused->failure_class = MutationFailureClass::SafeDetached;
    refused->may_have_changed = true;
    refused->message += "; HEAD remains safely detached at " + detached_at;
    return refused;
  }
  auto attached = run(settings,
                      switch_command(command(request, {"update-ref", "-m", attach_reflog_message(branch), "--stdin"})
                                         .with_stdin(attach_script(branch))),
                      cancel);
  if (attached) return std::nullopt;
  auto outcome = MutationOutcome::from_git_error(request, attached.error(), true, false);
  // A plain failing exit means Git refused the transaction, so HEAD is known to be detached still.
  // Every other error leaves that open and gets the more careful text below, with the failure
  // class that from_git_error chose.
  if (std::holds_alternative<GitProcessError::Exited>(attached.error().value)) {
    outcome.failure_class = MutationFailureClass::SafeDetached;
    outcome.message = "the branch could not be atomically attached; HEAD remains safely detached at " + detached_at +
                      " and never attached to a moved branch";
  } else {
    // Killed, timed out or cut off: the transaction may or may not have committed.
    outcome.message =
        "the branch transaction outcome could not be confirmed; refresh will inspect whether HEAD is "
        "detached at " +
        detached_at + " or attached to the exact branch";
  }
  return outcome;
}

// Deletes only a branch whose tip is contained in the planned HEAD. The checks give each refusal
// its own message; the transaction at the end compares the branch and HEAD with their expected ids
// once more, at the moment of deletion.
Checked delete_branch(const MutationRequest& request, const BranchRef& branch, const GitSettings& settings,
                      const platform::CancelToken& cancel, const MutationProgress& progress) {
  if (auto refused = verify_branch_identity(request, branch, settings, cancel)) return refused;
  if (auto refused = refuse_symbolic_branch(request, branch.full_name, settings, cancel)) return refused;
  // The planned HEAD, never a fresh read: the transaction verifies that HEAD is still there.
  const auto head = request.expected_head.commit_id();
  // Without a commit there is nothing the branch could be merged into, and no id for the
  // transaction's verify line.
  if (!head) return rejected(request, kUnbornHead);
  const std::string head_oid(*head);

  // Code 0 means the tip is an ancestor of HEAD, 1 that it is not, and 128 that Git could not
  // tell. Both nonzero codes refuse below, so a doubtful answer never leads to deletion.
  auto merged =
      run(settings, command(request, {"merge-base", "--is-ancestor", branch.id, head_oid}, {0, 1, 128}), cancel);
  if (!merged) return MutationOutcome::from_git_error(request, merged.error(), false, false);
  if (merged->exit_code != 0) {
    return MutationOutcome::make(request, MutationFailureClass::Rejected, merged->exit_code, merged->stderr_bytes,
                                 merged->stderr_truncated, std::string(kNotMerged), false);
  }
  // The branch HEAD is on passes the merge test, because a commit counts as its own ancestor. This
  // check is what stops its deletion, as update-ref does not care whether a branch is checked out.
  if (auto refused = refuse_checked_out_branch(request, branch.full_name, settings, cancel)) return refused;

  progress.report(MutationStage::ApplyingMutation);
  auto deleted =
      run(settings, change(command(request, {"update-ref", "--stdin"}).with_stdin(delete_script(branch, head_oid))),
          cancel);
  if (deleted) return std::nullopt;
  if (const auto* exited = std::get_if<GitProcessError::Exited>(&deleted.error().value)) {
    // Git refused the transaction as a whole, so no ref changed.
    return exit_outcome(request, *exited, MutationFailureClass::StaleIdentityCheck, kDeleteRefused, false);
  }
  return MutationOutcome::from_git_error(request, deleted.error(), true, false);
}

}  // namespace

// Reads the first two numbers of the version and ignores the rest. For "git version
// 2.47.1.windows.1" the word is "2.47.1.windows.1", the part before the first dot gives 2 and the
// part up to the next dot gives 47. "git version 2" has no dot and gives none.
std::optional<GitVersion> parse_git_version(std::string_view stdout_bytes) {
  if (!platform::is_valid_utf8(stdout_bytes)) return std::nullopt;
  std::string_view text = trim_unicode_whitespace(stdout_bytes);
  constexpr std::string_view kPrefix = "git version ";
  // The prefix ends in a space that the trim removes when nothing follows, so a bare "git version
  // " is refused here.
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  // The first word: everything before the first white space.
  std::size_t pos = 0;
  std::size_t word_end = text.size();
  // decode_utf8 moves `pos` past the character it reads, which is what ends the loop. `start`
  // keeps the position before it, so the white space itself is left out of the word; without any,
  // the word is the whole text.
  while (pos < text.size()) {
    const std::size_t start = pos;
    const auto code_point = platform::decode_utf8(text, pos);
    if (code_point && is_unicode_whitespace(*code_point)) {
      word_end = start;
      break;
    }
  }
  const std::string_view word = text.substr(0, word_end);
  const std::size_t first_dot = word.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  const std::string_view rest = word.substr(first_dot + 1);
  // Same grammar as Git's tracking counts: an optional "+", then decimal digits within 32 bits.
  const auto major = parse_track_count(word.substr(0, first_dot));
  // Without a second dot, find gives npos and substr takes all that is left, so "2.46" also
  // parses.
  const auto minor = parse_track_count(rest.substr(0, rest.find('.')));
  if (!major || !minor) return std::nullopt;
  return GitVersion{*major, *minor};
}

namespace {

std::expected<GitVersion, MutationOutcome> read_git_version(const MutationRequest& request, const GitSettings& settings,
                                                            const platform::CancelToken& cancel) {
  auto ran = run(settings, command(request, {"version"}), cancel);
  if (!ran) return std::unexpected(MutationOutcome::from_git_error(request, ran.error(), false, false));
  const auto version = parse_git_version(ran->stdout_bytes);
  if (!version) return std::unexpected(unsupported(request, std::string(kUnknownVersion)));
  // The minor number counts only when the major numbers are equal: 3.0 is accepted although 0 is
  // below 46, while 2.45 is refused.
  if (version->major < kSymrefTransactionVersion.major ||
      (version->major == kSymrefTransactionVersion.major && version->minor < kSymrefTransactionVersion.minor)) {
    return std::unexpected(unsupported(request, "exact named branch switching requires Git 2.46 or newer; found " +
                                                    std::to_string(version->major) + "." +
                                                    std::to_string(version->minor) + "; the worktree was not changed"));
  }
  return *version;
}

}  // namespace

// The result is a view into `oid` and must not outlive it. An id shorter than seven characters is
// returned whole.
std::string_view short_oid(std::string_view oid) { return oid.substr(0, 7); }

// The update line gives the same id as new and as old value: it leaves the branch where it is but
// fails the transaction if the branch has moved. The symref-update line then points HEAD at the
// branch, only if HEAD still holds that id directly. The no-deref option covers just the command
// after it, hence its repetition; without it, the work on HEAD would follow a link instead of
// treating HEAD itself. Both lines take effect together or not at all.
std::string attach_script(const BranchRef& branch) {
  const std::string& ref = branch.full_name;
  const std::string& oid = branch.id;
  return "start\n"
         "option no-deref\n"
         "update " +
         ref + " " + oid + " " + oid +
         "\n"
         "option no-deref\n"
         "symref-update HEAD " +
         ref + " oid " + oid +
         "\n"
         "prepare\n"
         "commit\n";
}

// Git searches the HEAD reflog for this wording to resolve "@{-1}" and "git switch -", so it must
// not be reworded. The "from" part is the object id because HEAD is detached there when the
// message is written.
std::string attach_reflog_message(const BranchRef& branch) {
  return "checkout: moving from " + branch.id + " to " + branch.name;
}

// The verify line stands before the no-deref option, so HEAD is followed through its branch to a
// commit, which must equal `head_oid`. The delete line succeeds only while the ref holds the
// listed id, and no-deref keeps it on the named ref itself. If either comparison fails, nothing is
// deleted.
std::string delete_script(const BranchRef& branch, std::string_view head_oid) {
  return "start\n"
         "verify HEAD " +
         std::string(head_oid) +
         "\n"
         "option no-deref\n"
         "delete " +
         branch.full_name + " " + branch.id +
         "\n"
         "prepare\n"
         "commit\n";
}

namespace {

Checked verify_branch_identity(const MutationRequest& request, const BranchRef& branch, const GitSettings& settings,
                               const platform::CancelToken& cancel) {
  // Code 128 is accepted because a branch that is gone makes rev-parse fail; the user then hears
  // that the branch changed, not that Git failed.
  auto ran = run(settings, command(request, {"rev-parse", "--verify", branch.full_name}, {0, 128}), cancel);
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), false, false);
  if (ran->exit_code == 0 && trimmed_text(ran->stdout_bytes) == branch.id) return std::nullopt;
  return MutationOutcome::stale(request, std::string(kStaleBranch));
}

Checked refuse_symbolic_branch(const MutationRequest& request, std::string_view full_ref, const GitSettings& settings,
                               const platform::CancelToken& cancel) {
  // Success is the bad case here: code 0 means the ref points to another ref. Changing it could
  // affect a branch the user did not name.
  auto ran = run(settings, command(request, {"symbolic-ref", "--quiet", full_ref}, {0, 1, 128}), cancel);
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), false, false);
  if (ran->exit_code == 0) return rejected(request, kSymbolicBranch);
  return std::nullopt;
}

Checked refuse_checked_out_branch(const MutationRequest& request, std::string_view full_ref,
                                  const GitSettings& settings, const platform::CancelToken& cancel) {
  auto ran = run(settings, command(request, {"worktree", "list", "--porcelain", "-z"}), cancel);
  if (!ran) return MutationOutcome::from_git_error(request, ran.error(), false, false);
  // Whole fields are compared, so "branch refs/heads/fix" does not match a worktree on
  // refs/heads/fix-2. With -z a line break in a worktree's path stays inside its own field and
  // cannot look like a branch entry. A detached worktree has no branch field, so after the detach
  // step of a switch this worktree no longer matches.
  const std::string wanted = "branch " + std::string(full_ref);
  for (auto field : split_nul_fields(ran->stdout_bytes)) {
    if (field == wanted) return rejected(request, kCheckedOut);
  }
  return std::nullopt;
}

}  // namespace

Checked run_branch_mutation(const MutationRequest& request, const BranchPayload& payload, const GitSettings& settings,
                            const platform::CancelToken& cancel, const MutationProgress& progress) {
  // Holds references only, which is fine because the object lives no longer than the std::visit
  // call below. Each payload alternative needs an overload here, or the visit does not compile.
  struct Visit {
    const MutationRequest& request;
    const GitSettings& settings;
    const platform::CancelToken& cancel;
    const MutationProgress& progress;
    Checked operator()(const BranchPayload::Create& create) const {
      return create_branch(request, create, settings, cancel, progress);
    }
    Checked operator()(const BranchPayload::Switch& target) const {
      return switch_branch(request, target.branch, settings, cancel, progress);
    }
    Checked operator()(const BranchPayload::Delete& target) const {
      return delete_branch(request, target.branch, settings, cancel, progress);
    }
  };
  return std::visit(Visit{request, settings, cancel, progress}, payload.value);
}

}  // namespace ovix::git::mutation
