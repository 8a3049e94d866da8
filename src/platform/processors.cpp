/*
 * Counts the processors in the calling thread's affinity mask; a failed query counts as one.
 */
#include "platform/processors.hpp"

#include <sched.h>

#include <algorithm>

namespace ovix::platform {

std::size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

}  // namespace ovix::platform
