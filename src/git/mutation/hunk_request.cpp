/*
 * Builds the request to stage, unstage or discard selected hunks of a diff, with a patch joined
 * from the header and hunk bytes the diff already holds. The two public entry points check the
 * diff's target and settle the mutation kind, then from_hunks filters the hunks, collects the
 * patch and the touched paths, and attaches the identity the diff was made on. Discarding adds a
 * last check against the eligible paths. Nothing here runs Git or changes the repository; a
 * selection that cannot be honoured in full is refused as a whole.
 */
#include "git/mutation/hunk_request.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_read.hpp"
#include "git/mutation/mutation_request.hpp"

namespace ovix::git::mutation {

namespace {

using Built = MutationRequest::Built;
using diff::DiffFile;
using diff::DiffTarget;
using diff::FileStatus;

Built refuse(MutationRequestError::Value error) { return std::unexpected(MutationRequestError{std::move(error)}); }

bool is_mutable_target(const diff::ExactDiff& diff) {
  const auto target = diff.request.target.kind();
  return target == DiffTarget::Kind::Worktree || target == DiffTarget::Kind::Index;
}

// Only plain text changes go back to Git as they were printed: a rename or copy header names two
// paths, a mode change or a special file has no hunk Git could apply alone.
bool file_takes_hunks(const DiffFile& file) {
  return !file.special &&
         (file.status == FileStatus::Modified || file.status == FileStatus::Added || file.status == FileStatus::Deleted);
}

// The same order as compare_paths, so that a binary search agrees with the sorting of the
// normalized lists.
bool path_less(const std::filesystem::path& a, const std::filesystem::path& b) {
  return identity::compare_paths(a, b) < 0;
}

// A file over the identity limit was diffed against a digest of its bytes, not the bytes: no hunk
// of it can be proved to apply to what the user was shown.
bool over_identity_limit(const identity::IndexIdentity& baseline, const std::filesystem::path& path) {
  return std::ranges::any_of(baseline.worktree, [&](const identity::WorktreeEntry& entry) {
    return entry.kind == identity::WorktreeEntryKind::OverLimit && identity::compare_paths(entry.path, path) == 0;
  });
}

}  // namespace

// The ids must be sorted, or the binary search can miss some. Hunks come back in diff order
// whatever the order of selection, and the pointers refer into `hunks`, so they are valid only as
// long as the diff is.
std::vector<const diff::DiffHunk*> select_file_hunks(std::span<const diff::DiffHunk> hunks,
                                                     std::span<const std::uint64_t> sorted_ids) {
  std::vector<const diff::DiffHunk*> selected;
  for (const auto& hunk : hunks) {
    if (std::ranges::binary_search(sorted_ids, hunk.id)) selected.push_back(&hunk);
  }
  return selected;
}

Built MutationRequest::from_hunks(std::filesystem::path worktree_path, std::filesystem::path repository_path,
                                  repository::HeadState expected_head, const diff::ExactDiff& diff,
                                  std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id,
                                  MutationKind kind) {
  // Hunks that leave out whitespace changes do not describe the real file contents, so they can be
  // viewed but not applied.
  if (diff.request.ignore_whitespace) return refuse(MutationRequestError::ReviewOnlyHunks{});
  // The executor compares the repository with this identity before applying, and the code below
  // dereferences it.
  if (!diff.identity) return refuse(MutationRequestError::MissingDiffIdentity{});
  std::vector<std::uint64_t> ids(hunk_ids.begin(), hunk_ids.end());
  std::ranges::sort(ids);
  // Duplicates must go before the count check at the end: ids 5, 3, 5 become 3, 5, and two
  // matching hunks then account for the whole selection.
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
  if (ids.empty()) return refuse(MutationRequestError::NoHunkSelected{});

  // A truncated diff may have lost the end of a hunk or the file a hunk belongs to.
  const bool actionable = is_mutable_target(diff) && diff.notices.empty() && !diff.files.empty();
  std::string patch;
  std::vector<std::filesystem::path> touched;
  std::size_t used = 0;
  for (const auto& file : diff.files) {
    const auto selected = select_file_hunks(file.hunks, ids);
    if (selected.empty()) continue;
    // Tested only for files with a selected hunk, so an unsupported file elsewhere in the diff
    // does not block the others.
    if (!actionable || !file_takes_hunks(file)) return refuse(MutationRequestError::HunkNotActionable{});
    if (std::ranges::any_of(selected, [](const diff::DiffHunk* hunk) { return hunk->ignore_whitespace; })) {
      return refuse(MutationRequestError::HunkNotActionable{});
    }
    // A file without a new path, such as a deleted one, is known by its old path.
    const auto& path = file.new_path ? file.new_path : file.old_path;
    if (!path) return refuse(MutationRequestError::HunkNotActionable{});
    if (over_identity_limit(*diff.identity, *path)) {
      return refuse(MutationRequestError::Path{
          identity::WorktreePathError{identity::WorktreePathError::TooLarge{*path, identity::kHunkIdentityLimit}}});
    }
    touched.push_back(*path);
    // Byte for byte as Git printed them: the apply must see the very lines the user was shown.
    patch += file.header;
    // The header is added once for each file and its hunks follow in diff order, which keeps the
    // result a well-formed patch.
    for (const auto* hunk : selected) patch += hunk->patch;
    used += selected.size();
  }
  // An id that matches no hunk leaves `used` short: with ids 3 and 5 and only hunk 3 in the diff,
  // 1 differs from 2 and everything is refused, rather than applying part of the selection. The
  // comparison relies on hunk ids being unique across the files of the diff.
  if (used != ids.size() || patch.empty()) return refuse(MutationRequestError::HunkNotActionable{});

  auto paths = identity::normalize_paths(touched);
  if (!paths) return refuse(MutationRequestError::Path{std::move(paths.error())});
  // The identity covers all paths the diff was asked for, not just the touched ones. The executor
  // reads it again for this list, so a narrower list would not compare equal to the stored
  // identity.
  auto identity_paths = identity::normalize_paths(diff.request.paths);
  if (!identity_paths) return refuse(MutationRequestError::Path{std::move(identity_paths.error())});

  MutationRequest request;
  request.worktree_path = std::move(worktree_path);
  request.repository_path = std::move(repository_path);
  request.paths = std::move(*paths);
  request.hunk_ids = std::move(ids);
  // The patch is shared and immutable: the check run and the apply run are both given these same
  // bytes.
  request.hunk_plan = HunkPlan{*diff.identity, std::move(*identity_paths),
                               std::make_shared<const std::string>(std::move(patch))};
  request.expected_head = std::move(expected_head);
  request.request_id = request_id;
  request.kind = kind;
  return request;
}

// The diff's target decides the direction: worktree hunks are staged, index hunks are unstaged.
// Any other target is refused before the hunks are looked at.
Built MutationRequest::stage_or_unstage_hunks(std::filesystem::path worktree_path,
                                              std::filesystem::path repository_path,
                                              repository::HeadState expected_head, const diff::ExactDiff& diff,
                                              std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id) {
  MutationKind kind = MutationKind::StageHunks;
  switch (diff.request.target.kind()) {
    case DiffTarget::Kind::Worktree: kind = MutationKind::StageHunks; break;
    case DiffTarget::Kind::Index: kind = MutationKind::UnstageHunks; break;
    default: return refuse(MutationRequestError::UnsupportedDiffTarget{});
  }
  return from_hunks(std::move(worktree_path), std::move(repository_path), std::move(expected_head), diff, hunk_ids,
                    request_id, kind);
}

// Discards worktree hunks, but only when each touched path is among `eligible_paths`. One path
// outside that list refuses the whole request, even if the others qualify.
Built MutationRequest::discard_hunks(std::filesystem::path worktree_path, std::filesystem::path repository_path,
                                     repository::HeadState expected_head, const diff::ExactDiff& diff,
                                     std::span<const std::uint64_t> hunk_ids, std::uint64_t request_id,
                                     std::span<const std::filesystem::path> eligible_paths) {
  if (diff.request.target.kind() != DiffTarget::Kind::Worktree) {
    return refuse(MutationRequestError::UnsupportedDiffTarget{});
  }
  auto eligible = identity::normalize_paths(eligible_paths);
  // Eligible paths that cannot be normalized count as no permission at all, so the caller gets the
  // same error as for an ineligible path.
  if (!eligible) return refuse(MutationRequestError::DiscardNeedsExactHunk{});
  auto request = from_hunks(std::move(worktree_path), std::move(repository_path), std::move(expected_head), diff,
                            hunk_ids, request_id, MutationKind::DiscardHunks);
  if (!request) return request;
  for (const auto& path : request->paths) {
    // Both sides went through normalize_paths, so equal paths are compared in the same form. The
    // search also depends on that function returning its list in path_less order.
    if (!std::ranges::binary_search(*eligible, path, path_less)) {
      return refuse(MutationRequestError::DiscardNeedsExactHunk{});
    }
  }
  return request;
}

}  // namespace ovix::git::mutation
