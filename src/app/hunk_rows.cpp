/*
 * Decides from the diff itself, not from the row that shows it, whether a hunk may be acted on.
 * hunk_is_actionable first refuses a diff that is not exact as a whole, then looks for the hunk id
 * in the eligible files. actionable_hunk_ids runs that test on header rows, while hunk_header_rows
 * only locates rows and does not ask it.
 */
#include "app/hunk_rows.hpp"

#include <algorithm>

namespace ovix::app {

namespace {

// The whole diff may be acted on: worktree or index, whitespace intact, identity, no notice.
bool diff_is_exact(const git::diff::ExactDiff& diff) {
  const auto target = diff.request.target.kind();
  return !diff.request.ignore_whitespace &&
         (target == git::diff::DiffTarget::Kind::Worktree || target == git::diff::DiffTarget::Kind::Index) &&
         diff.identity.has_value() && diff.notices.empty();
}

}  // namespace

bool hunk_is_actionable(const git::diff::ExactDiff& diff, std::uint64_t hunk) {
  using git::diff::FileStatus;
  if (!diff_is_exact(diff)) return false;
  for (const auto& file : diff.files) {
    // A rename, copy, mode change or special file has no hunk Git could apply alone.
    if (file.special || (file.status != FileStatus::Modified && file.status != FileStatus::Added &&
                         file.status != FileStatus::Deleted)) {
      continue;
    }
    for (const auto& h : file.hunks) {
      // A filtered hunk is passed over and the search goes on, so an unknown id ends in false.
      if (h.id == hunk && !h.ignore_whitespace) return true;
    }
  }
  return false;
}

std::vector<std::uint64_t> actionable_hunk_ids(std::span<const diff::DiffRow> rows, const git::diff::ExactDiff& diff,
                                               const std::set<std::uint64_t>& selected) {
  std::vector<std::uint64_t> ids;
  for (const auto& row : rows) {
    if (row.kind != diff::RowKind::HunkHeader || !row.hunk) continue;
    const std::uint64_t id = *row.hunk;
    // The cheaper checks come first, because hunk_is_actionable walks the diff's files again for
    // each id.
    if (selected.contains(id) || std::ranges::find(ids, id) != ids.end()) continue;
    if (hunk_is_actionable(diff, id)) ids.push_back(id);
  }
  return ids;
}

std::vector<HunkHeaderRow> hunk_header_rows(std::span<const diff::DiffRow> rows, std::optional<std::uint64_t> file) {
  std::vector<HunkHeaderRow> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // The index counts from the start of the given span, not of a larger list it may be cut from.
    if (row.kind == diff::RowKind::HunkHeader && row.hunk && row.file == file) out.push_back({i, *row.hunk});
  }
  return out;
}

}  // namespace ovix::app
