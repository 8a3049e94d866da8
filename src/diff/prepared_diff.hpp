#pragma once

// A diff ready for the Preview: the exact diff with its syntax prepared and its intra-line ranges
// filled, shared by the diff caches and the application. It holds no whole contents (`contents`
// is empty): those stay with the acquired diff and were only needed to highlight.

#include "git/diff/exact_diff.hpp"

namespace ovix::diff {

struct PreparedDiff {
  git::diff::ExactDiff diff;

  friend bool operator==(const PreparedDiff&, const PreparedDiff&) = default;
};

}  // namespace ovix::diff
