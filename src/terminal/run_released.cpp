/*
 * Merges two failures into one error that keeps each one's step text, so that neither cause hides
 * the other.
 */
#include "terminal/run_released.hpp"

#include <fmt/format.h>

namespace ovix::terminal {

platform::IoError child_and_restoration_failed(const platform::IoError& child, const platform::IoError& restoration) {
  return platform::IoError::other(fmt::format("interactive child failed: {}; terminal restoration failed: {}",
                                              child.display_with_step(), restoration.display_with_step()));
}

}  // namespace ovix::terminal
