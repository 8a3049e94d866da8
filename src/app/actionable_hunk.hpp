#pragma once

// Which hunks of the Preview's prepared diff the user may select: only those that the hunk
// mutations could send back to Git exactly as they were shown.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/preview_presentation.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::app {

// A worktree or index diff, acquired without ignoring whitespace, carrying its baseline identity
// and cut off nowhere.
bool diff_is_exact(const git::diff::ExactDiff& diff);

// An exact diff holds the hunk in a plain added, modified or deleted text file, and the hunk is
// not a review-only one.
bool hunk_is_actionable(const git::diff::ExactDiff& diff, std::uint64_t hunk);

// The same for the Preview's presentation; false without a prepared diff.
bool hunk_is_actionable(const std::optional<PreviewPresentation>& presentation, std::uint64_t hunk);

// The actionable hunk ids of the presentation's rows, in row order, each once.
std::vector<std::uint64_t> actionable_hunk_order(const PreviewPresentation& presentation);

}  // namespace ovix::app
