#pragma once

// The fingerprint caches key a whole content on: equal for equal contents in every run, none
// where there is nothing to tell apart (a missing, failed or unavailable side).

#include <cstdint>
#include <optional>

#include "git/diff/exact_diff.hpp"

namespace ovix::git::diff {

// SipHash-1-3 with zero keys over: a text's length (8 bytes, little-endian) and bytes; "absent"
// and 0xFF; "too-large", 0xFF and the limit (8 bytes). None for Missing, Error and
// UnavailableForTarget.
std::optional<std::uint64_t> content_fingerprint(const ContentState& state);

}  // namespace ovix::git::diff
