#pragma once

// A diff ready for the Preview: the exact diff with its syntax prepared and its intra-line ranges
// filled, with the syntax key it was prepared under, shared by the diff caches and the
// application. It holds no whole contents (`contents` is empty): those stay with the acquired
// diff and were only needed to highlight; the whole-file sides share their bytes.

#include "diff/cache_keys.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::diff {

struct PreparedDiff {
  git::diff::ExactDiff diff;
  SyntaxCacheKey key;

  friend bool operator==(const PreparedDiff&, const PreparedDiff&) = default;
};

}  // namespace ovix::diff
