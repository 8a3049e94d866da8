#include "app/actionable_hunk.hpp"

#include <algorithm>

namespace ovix::app {

namespace {

using git::diff::DiffTarget;
using git::diff::FileStatus;

bool file_takes_hunks(const git::diff::DiffFile& file) {
  return !file.special &&
         (file.status == FileStatus::Added || file.status == FileStatus::Modified || file.status == FileStatus::Deleted);
}

}  // namespace

bool diff_is_exact(const git::diff::ExactDiff& diff) {
  const auto target = diff.request.target.kind();
  return !diff.request.ignore_whitespace && (target == DiffTarget::Kind::Worktree || target == DiffTarget::Kind::Index) &&
         diff.identity.has_value() && diff.notices.empty();
}

bool hunk_is_actionable(const git::diff::ExactDiff& diff, std::uint64_t hunk) {
  if (!diff_is_exact(diff)) return false;
  return std::ranges::any_of(diff.files, [&](const git::diff::DiffFile& file) {
    return file_takes_hunks(file) &&
           std::ranges::any_of(file.hunks, [&](const auto& h) { return h.id == hunk && !h.ignore_whitespace; });
  });
}

bool hunk_is_actionable(const std::optional<PreviewPresentation>& presentation, std::uint64_t hunk) {
  return presentation && presentation->diff && hunk_is_actionable(presentation->diff->diff, hunk);
}

std::vector<std::uint64_t> actionable_hunk_order(const PreviewPresentation& presentation) {
  std::vector<std::uint64_t> ids;
  if (!presentation.diff || !presentation.presentation || !presentation.presentation->rows) return ids;
  const auto& diff = presentation.diff->diff;
  for (const auto& row : *presentation.presentation->rows) {
    if (!row.hunk || std::ranges::find(ids, *row.hunk) != ids.end()) continue;
    if (hunk_is_actionable(diff, *row.hunk)) ids.push_back(*row.hunk);
  }
  return ids;
}

}  // namespace ovix::app
