#pragma once

// Shared immutable parts of the diff records. Records compare them by value: two acquisitions of
// the same state are equal although each holds its own buffers.

#include <memory>
#include <string>

namespace ovix::git::diff {

// Bytes exactly as Git printed them (not necessarily UTF-8), shared between a diff, its caches
// and the stages after it.
using SharedBytes = std::shared_ptr<const std::string>;

// Both absent, or both present with equal values.
template <typename T>
bool shared_values_equal(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  if (a == b) return true;
  return a && b && *a == *b;
}

}  // namespace ovix::git::diff
