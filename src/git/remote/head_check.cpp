/*
 * Asks Git for the current HEAD and decides whether a synchronization may go ahead. The status
 * command's header records are parsed into a branch, an unborn branch or a detached commit, which
 * is compared with the state stored in the request. A caller continues only on Unchanged and hands
 * other results to the last function, which turns them into a failure outcome. Output that cannot
 * be understood is reported as unreadable, not as a moved HEAD.
 */
#include "git/remote/head_check.hpp"

#include <fmt/format.h>
#include <optional>
#include <string_view>

#include "git/command/runner.hpp"
#include "git/ref_name.hpp"
#include "git/remote/failure_classification.hpp"
#include "git/remote/sync_outcome.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

using repository::HeadState;

constexpr std::string_view kOidHeader = "# branch.oid ";
constexpr std::string_view kHeadHeader = "# branch.head ";

// Takes 40 or more hexadecimal digits in either case, so 40-digit SHA-1 and 64-digit SHA-256 ids
// both pass. There is no upper bound.
bool is_object_id(std::string_view text) {
  if (text.size() < 40) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

HeadCheck unreadable(std::string message) { return HeadCheck{HeadCheck::Unreadable{std::move(message)}}; }

std::string describe(const HeadState& head) {
  return std::visit(
      [](const auto& state) -> std::string {
        using T = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<T, HeadState::Branch>) {
          return fmt::format("branch {} at {}", shown_ref_name(state.name), state.id);
        } else if constexpr (std::is_same_v<T, HeadState::Unborn>) {
          return fmt::format("unborn branch {}", shown_ref_name(state.name));
        } else {
          return fmt::format("detached HEAD at {}", state.id);
        }
      },
      head.value);
}

}  // namespace

HeadCheck head_check_from_status(const SyncRequest& request, std::string_view status_bytes) {
  std::optional<std::string_view> oid;
  std::optional<std::string_view> branch;
  std::string_view rest = status_bytes;
  // With -z a NUL ends each record. A last record without one runs to the end of the input, and
  // emptying the rest then stops the loop. Records with neither header prefix are passed over.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    const std::string_view record = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (record.starts_with(kOidHeader)) {
      // A repeated header is refused even when both values agree, so a later record cannot
      // silently replace an earlier one.
      if (oid) return unreadable("Git status repeated the branch OID header");
      oid = record.substr(kOidHeader.size());
    } else if (record.starts_with(kHeadHeader)) {
      if (branch) return unreadable("Git status repeated the branch identity header");
      branch = record.substr(kHeadHeader.size());
    }
  }
  // Presence is tested after the loop, so the two headers may come in either order.
  if (!oid) return unreadable("Git status omitted the branch OID header");
  if (!branch) return unreadable("Git status omitted the branch identity header");
  if (!platform::is_valid_utf8(*oid)) return unreadable("Git status returned a non-UTF-8 branch OID");
  // The branch name keeps its bytes: Git allows names that are not UTF-8.

  HeadState found;
  // Git prints "(initial)" in place of an id before the first commit. An unborn HEAD needs a
  // branch name, so "(detached)" beside it is a contradiction.
  if (*oid == "(initial)") {
    if (branch->empty() || *branch == "(detached)") {
      return unreadable("Git status returned an invalid unborn HEAD identity");
    }
    found = HeadState{HeadState::Unborn{std::string(*branch)}};
  } else if (is_object_id(*oid)) {
    if (branch->empty() || *branch == "(unknown)") return unreadable("Git status returned an invalid branch identity");
    // A full id with the head "main" gives Branch{main, id}, and the same id with "(detached)"
    // gives Detached{id}. The values are copied because the views point into the caller's status
    // bytes.
    found = *branch == "(detached)" ? HeadState{HeadState::Detached{std::string(*oid)}}
                                    : HeadState{HeadState::Branch{std::string(*branch), std::string(*oid)}};
  } else {
    return unreadable("Git status returned an invalid HEAD object ID");
  }
  // The id counts as well as the name, so a new commit on the same branch is also a change.
  if (found == request.head) return HeadCheck{HeadCheck::Unchanged{}};
  return HeadCheck{HeadCheck::Changed{std::move(found)}};
}

HeadCheck read_head_identity(const SyncRequest& request, const GitSettings& settings,
                             const platform::CancelToken& cancel) {
  GitCommand command = GitCommand::make(request.worktree, {"status", "--porcelain=v2", "--branch", "-z",
                                                           "--untracked-files=no"});
  // The headers come first; a long listing of changed files after them is of no interest.
  command.allow_stdout_truncation = true;
  auto output = run(settings, command, cancel);
  if (!output) {
    // Cancellation is kept apart from other run errors so that it is later reported as a cancel
    // and not as an unreadable HEAD.
    if (output.error().kind() == GitProcessError::Kind::Cancelled) return HeadCheck{HeadCheck::Cancelled{}};
    return unreadable(output.error().display());
  }
  return head_check_from_status(request, output->stdout_bytes);
}

SyncOutcome verify_head_unchanged(const SyncRequest& request, const HeadCheck& check) {
  if (const auto* changed = std::get_if<HeadCheck::Changed>(&check.value)) {
    // The flags stay at their defaults, since the check comes before the synchronization command
    // has been started.
    return synchronization_outcome(
        request, GitFailureKind{GitFailureKind::StaleRequest{}}, std::nullopt, {},
        fmt::format("HEAD changed before synchronization (expected {}, found {}); refresh required",
                    describe(request.head), describe(changed->found)),
        {});
  }
  if (const auto* unread = std::get_if<HeadCheck::Unreadable>(&check.value)) {
    return synchronization_outcome(
        request, GitFailureKind{GitFailureKind::InvalidData{}}, std::nullopt, {},
        fmt::format("could not validate HEAD before synchronization: {}; refresh required", unread->message), {});
  }
  // Unchanged is not a failure; callers never pass it, and it is answered like a cancel (the
  // only other value) rather than inventing a failure text.
  return classify_git_failure(request, GitProcessError{GitProcessError::Cancelled{}});
}

}  // namespace ovix::git::remote
