#pragma once

// Which characters of a removed line and of the added line that replaced it actually changed, a
// character being an extended grapheme cluster: the marked ranges never split a multi-byte
// character or a combining sequence.

#include <cstdint>

#include "git/diff/exact_diff.hpp"

namespace ovix::diff::intraline {

// A pair is compared cluster by cluster only while old count x new count stays at most this;
// a larger pair is marked whole, which bounds one comparison to a million steps.
inline constexpr std::uint64_t kMaxTokenPairs = 1'000'000;

// Replaces the ranges of every line of every hunk. A removed run and the added run right after it
// form a block (a marker line ends it); their lines pair up by position and leftovers are marked
// whole. A pair whose texts are not both UTF-8, or that is over the limit, is marked whole on both
// lines. Context, marker and unpaired added lines keep no ranges. Never fails.
// A diff of many lines has its hunks shared out among a few threads, joined before it returns;
// the ranges are the same either way.
void compute_intraline(git::diff::ExactDiff& diff);

}  // namespace ovix::diff::intraline
