#pragma once

// Which hunks of a prepared diff may be selected and changed, and where the hunks of a file
// start in the Preview's rows. Only a hunk that goes back to Git exactly as it was printed is
// actionable: a worktree or index diff taken with whitespace intact, with its baseline identity,
// nothing cut off, a plain added, modified or deleted text file, and a hunk not filtered.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "diff/presentation.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::app {

bool hunk_is_actionable(const git::diff::ExactDiff& diff, std::uint64_t hunk);

// The actionable hunk ids of the hunk rows in `rows` not in `selected` yet, in row order, each
// once.
std::vector<std::uint64_t> actionable_hunk_ids(std::span<const diff::DiffRow> rows, const git::diff::ExactDiff& diff,
                                               const std::set<std::uint64_t>& selected);

struct HunkHeaderRow {
  std::size_t row = 0;
  std::uint64_t hunk = 0;
  friend bool operator==(const HunkHeaderRow&, const HunkHeaderRow&) = default;
};

// The hunk header rows with a hunk id that belong to `file` (rows without a file only when no
// file is given), in row order.
std::vector<HunkHeaderRow> hunk_header_rows(std::span<const diff::DiffRow> rows, std::optional<std::uint64_t> file);

}  // namespace ovix::app
