#pragma once

// One line of Git's human-readable progress ("Receiving objects:  45% (450/1000), 1.00 MiB") read
// into a progress value. No phase names are fixed: whatever Git writes before the first ":" is
// the phase.

#include <optional>
#include <string_view>

#include "git/remote/sync_progress.hpp"

namespace ovix::git::remote {

// The longest phase kept, in Unicode scalar values.
inline constexpr std::size_t kMaxPhaseLength = 80;

// The line's phase, percent (the digits right before the first "%", at most 100) and counts (the
// first "( current / total )"), or none when the line has no phase or neither a percent nor
// counts. Bytes that are not UTF-8 become U+FFFD; one leading "remote: " is ignored.
std::optional<GitProgress> parse_progress_line(std::string_view line);

}  // namespace ovix::git::remote
