/*
 * Turns the arguments of a path, commit, operation, branch or stash change into one
 * MutationRequest value, or into a typed refusal. A builder that can refuse tests its input first
 * and only then moves it into planned, which fills the fields common to all kinds. The path,
 * commit and operation builders then add their paths or payload themselves, while the branch and
 * stash builders go through make, which adds labels and a payload. No state is kept between calls.
 * Because arguments are moved along, anything derived from one must be computed before it is
 * handed on.
 */
#include "git/mutation/mutation_request.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "git/identity/relative_path.hpp"
#include "git/path_order.hpp"
#include "git/ref_name.hpp"
#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::mutation {

namespace {

using repository::HeadState;
using repository::OperationKind;

using Built = MutationRequest::Built;

// Taking the variant by value lets a caller pass a bare alternative such as NothingStaged{};
// std::unexpected then selects the error side of Built.
Built refuse(MutationRequestError::Value error) { return std::unexpected(MutationRequestError{std::move(error)}); }

// The request's place and identity; the builders fill in the rest.
MutationRequest planned(std::uint64_t request_id, std::filesystem::path worktree_path,
                        std::filesystem::path repository_path, HeadState expected_head, MutationKind kind,
                        OperationKind sub_kind) {
  // Paths, hunk ids, labels and payload start out empty, so whatever a builder does not set stays
  // absent from the request.
  MutationRequest request;
  request.worktree_path = std::move(worktree_path);
  request.repository_path = std::move(repository_path);
  request.expected_head = std::move(expected_head);
  request.request_id = request_id;
  request.kind = kind;
  request.sub_kind = sub_kind;
  return request;
}

// Together with is_hunk_kind this splits the kinds for path_mutation: a kind in neither set needs
// a builder of its own.
bool is_path_kind(MutationKind kind) {
  return kind == MutationKind::StagePaths || kind == MutationKind::UnstagePaths ||
         kind == MutationKind::DiscardTrackedChanges || kind == MutationKind::DeleteUntrackedPaths;
}

bool is_hunk_kind(MutationKind kind) {
  return kind == MutationKind::StageHunks || kind == MutationKind::UnstageHunks || kind == MutationKind::DiscardHunks;
}

// Whether a line would survive Git's strip cleanup: something besides white space, and not a
// comment. Trimming both ends leaves the same first character as trimming the start alone.
bool meaningful_line(std::string_view line) {
  // For example "  # note" trims to "# note" and does not count, while "fix #12" does, since only
  // the first character is tested.
  std::string_view trimmed = trim_unicode_whitespace(line);
  return !trimmed.empty() && trimmed.front() != '#';
}

// Walks the message line by line and stops at the first meaningful one. "\n# a\nfix" passes over a
// blank line and a comment, then returns false at "fix". An empty message never enters the loop
// and counts as empty.
bool message_empty_after_cleanup(std::string_view message) {
  while (!message.empty()) {
    std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (meaningful_line(line)) return false;
    // The last line has no newline, so end is npos here. Without this break, end + 1 would wrap to
    // 0, nothing would be removed and the loop would never finish.
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return true;
}

// Every staged path and the source of each rename or copy, in path order without repeats.
std::vector<std::filesystem::path> commit_paths(const std::vector<status::StagedChange>& staged) {
  std::vector<std::filesystem::path> paths;
  for (const auto& change : staged) {
    paths.push_back(change.path.path());
    if (change.original_path) paths.push_back(change.original_path->path());
  }
  // Sorting has to come first, because unique only drops repeats that stand next to each other. A
  // repeat arises, for instance, when two staged copies share one source.
  std::ranges::sort(paths, PathLess{});
  auto repeats =
      std::ranges::unique(paths, [](const auto& a, const auto& b) { return paths_equal(a.native(), b.native()); });
  // unique only gathers the kept paths at the front; this cuts off the leftover tail.
  paths.erase(repeats.begin(), repeats.end());
  return paths;
}

// Git ids are ASCII, but a label never cuts a character in two.
std::string short_id(const std::string& id) {
  // An id of seven bytes or fewer is returned whole, and so is one where byte 7 falls inside a
  // multi-byte character.
  constexpr std::size_t kShort = 7;
  if (id.size() > kShort && platform::is_utf8_boundary(id, kShort)) return id.substr(0, kShort);
  return id;
}

}  // namespace

bool operator==(const HunkPlan& a, const HunkPlan& b) {
  if (!(a.expected_identity == b.expected_identity) || a.identity_paths != b.identity_paths) return false;
  // Covers two plans sharing one patch as well as two without any, and spares comparing the bytes.
  // Past this point a single null pointer means the plans differ.
  if (a.patch == b.patch) return true;
  return a.patch && b.patch && *a.patch == *b.patch;
}

Built MutationRequest::path_mutation(std::uint64_t request_id, std::filesystem::path worktree_path,
                                     std::filesystem::path repository_path, HeadState expected_head, MutationKind kind,
                                     OperationKind sub_kind, std::vector<std::filesystem::path> paths) {
  // Hunk kinds are tested first to get their own error: StageHunks yields MissingHunkPatch,
  // whereas Commit falls through to DedicatedBuilderRequired.
  if (is_hunk_kind(kind)) return refuse(MutationRequestError::MissingHunkPatch{});
  if (!is_path_kind(kind)) return refuse(MutationRequestError::DedicatedBuilderRequired{});
  auto normalized = identity::normalize_paths(paths);
  if (!normalized) return refuse(MutationRequestError::Path{std::move(normalized.error())});
  auto request = planned(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head),
                         kind, sub_kind);
  request.paths = std::move(*normalized);
  return request;
}

Built MutationRequest::commit(CommitDraft draft) {
  // Tested before the amend split, so an empty message is the refusal reported even when nothing
  // is staged or conflicts remain.
  if (message_empty_after_cleanup(draft.message)) return refuse(MutationRequestError::EmptyCommitMessage{});
  if (draft.amend) {
    if (draft.conflict_count > 0) return refuse(MutationRequestError::UnresolvedConflicts{});
    if (draft.expected_head.is_unborn()) return refuse(MutationRequestError::NothingToAmend{});
  } else {
    // With nothing staged and two conflicts, a commit reports NothingStaged; the order of these
    // tests decides which reason is given.
    if (draft.staged.empty()) return refuse(MutationRequestError::NothingStaged{});
    if (draft.conflict_count > 0) return refuse(MutationRequestError::UnresolvedConflicts{});
  }
  auto request = planned(draft.request_id, std::move(draft.worktree_path), std::move(draft.repository_path),
                         std::move(draft.expected_head), draft.amend ? MutationKind::Amend : MutationKind::Commit,
                         OperationKind::Merge);
  // Must run before the payload below moves draft.staged away, or the request would list no paths.
  request.paths = commit_paths(draft.staged);
  request.payload =
      CommitPayload{std::move(draft.git_dir), std::move(draft.message), std::move(draft.staged), draft.conflict_count};
  return request;
}

Built MutationRequest::repository_operation(std::uint64_t request_id, std::filesystem::path worktree_path,
                                            std::filesystem::path repository_path, std::filesystem::path git_dir,
                                            HeadState expected_head, repository::OperationState state,
                                            repository::OperationAction action) {
  if (!state.allows(action)) return refuse(MutationRequestError::ActionUnavailable{action, state.kind});
  // Relies on the two enums keeping the same order: an action of value 1 gives 9 + 1 = 10, which
  // is AbortOperation. The casts check nothing, so reordering either enum would silently plan a
  // different change.
  const auto kind = static_cast<MutationKind>(static_cast<std::uint8_t>(MutationKind::ContinueOperation) +
                                              static_cast<std::uint8_t>(action));
  auto request = planned(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head),
                         kind, state.kind);
  request.payload = OperationPayload{std::move(git_dir), state, action};
  return request;
}

Built MutationRequest::create_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                                     std::filesystem::path repository_path, HeadState expected_head, std::string name) {
  // Trimming only decides whether the name is blank; the name itself is passed on unchanged.
  if (trim_unicode_whitespace(name).empty() || name.find('\0') != std::string::npos) {
    return refuse(MutationRequestError::InvalidBranchName{});
  }
  const auto start = expected_head.commit_id();
  if (!start) return refuse(MutationRequestError::UnbornHead{});
  // Both strings are copied here because make receives expected_head and name by move afterwards.
  // The request thus holds the name twice, as payload and as label.
  BranchPayload payload{BranchPayload::Create{name, std::string(*start)}};
  return make(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head),
              MutationKind::CreateBranch, OperationKind::Merge, {std::move(name)}, std::move(payload));
}

// Switch and delete name the branch as the Branches list shows it (escaped when not UTF-8); the
// payload keeps its bytes for Git.
template <typename Action>
MutationRequest existing_branch_request(std::uint64_t request_id, std::filesystem::path worktree_path,
                                        std::filesystem::path repository_path, HeadState expected_head,
                                        MutationKind kind, BranchRef branch) {
  // The label is made while branch still holds its name; the return statement moves branch into
  // the payload.
  std::string label = shown_ref_name(branch.name);
  return MutationRequest::make(request_id, std::move(worktree_path), std::move(repository_path),
                               std::move(expected_head), kind, OperationKind::Merge, {std::move(label)},
                               BranchPayload{Action{std::move(branch)}});
}

MutationRequest MutationRequest::switch_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                                               std::filesystem::path repository_path, HeadState expected_head,
                                               BranchRef branch) {
  // The template argument and the kind must name the same action, since nothing further down
  // compares them.
  return existing_branch_request<BranchPayload::Switch>(request_id, std::move(worktree_path),
                                                        std::move(repository_path), std::move(expected_head),
                                                        MutationKind::SwitchBranch, std::move(branch));
}

MutationRequest MutationRequest::delete_branch(std::uint64_t request_id, std::filesystem::path worktree_path,
                                               std::filesystem::path repository_path, HeadState expected_head,
                                               BranchRef branch) {
  // Differs from switch_branch only in the payload type and the kind, which have to be changed as
  // a pair.
  return existing_branch_request<BranchPayload::Delete>(request_id, std::move(worktree_path),
                                                        std::move(repository_path), std::move(expected_head),
                                                        MutationKind::DeleteBranch, std::move(branch));
}

MutationRequest MutationRequest::create_stash(std::uint64_t request_id, std::filesystem::path worktree_path,
                                              std::filesystem::path repository_path, HeadState expected_head,
                                              std::string message) {
  std::string label = trim_unicode_whitespace(message).empty() ? std::string("working tree and index") : message;
  return make(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head),
              MutationKind::CreateStash, OperationKind::Merge, {std::move(label)},
              StashPayload{StashPayload::Create{std::move(message)}});
}

Built MutationRequest::apply_stash(std::uint64_t request_id, std::filesystem::path worktree_path,
                                   std::filesystem::path repository_path, HeadState expected_head, MutationKind kind,
                                   OperationKind sub_kind, stash::StashEntry stash) {
  if (kind != MutationKind::ApplyStash && kind != MutationKind::ApplyStashRetained) {
    return refuse(MutationRequestError::DedicatedBuilderRequired{});
  }
  // Selector "stash@{0}" and id "0123456789" give "stash@{0} 0123456". This must precede the next
  // statement, which moves stash.
  std::string label = fmt::format("{} {}", stash.selector, short_id(stash.key.id));
  // Only the chosen branch is evaluated, so stash is moved once. Kind and payload alternative are
  // picked from the same test and cannot disagree.
  StashPayload payload = kind == MutationKind::ApplyStash ? StashPayload{StashPayload::Apply{std::move(stash)}}
                                                          : StashPayload{StashPayload::ApplyRetained{std::move(stash)}};
  return make(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head), kind,
              sub_kind, {std::move(label)}, std::move(payload));
}

MutationRequest MutationRequest::make(std::uint64_t request_id, std::filesystem::path worktree_path,
                                      std::filesystem::path repository_path, HeadState expected_head, MutationKind kind,
                                      OperationKind sub_kind, std::vector<std::string> labels,
                                      std::variant<BranchPayload, StashPayload> payload) {
  auto request = planned(request_id, std::move(worktree_path), std::move(repository_path), std::move(expected_head),
                         kind, sub_kind);
  request.labels = std::move(labels);
  // The parameter's variant is narrower than MutationPayload, so it cannot be assigned directly.
  // The visit unwraps the payload it holds, and the assignment selects the alternative of that
  // type.
  std::visit([&](auto&& box) { request.payload = std::move(box); }, std::move(payload));
  return request;
}

// Copies the fields and leaves the request intact, so it can be taken before the request is moved
// away. The values are positional and must follow the member order of MutationSummary.
MutationSummary mutation_request_summary(const MutationRequest& request) {
  return MutationSummary{request.worktree_path, request.paths, request.hunk_ids, request.labels,
                         request.request_id,    request.kind,  request.sub_kind};
}

}  // namespace ovix::git::mutation
