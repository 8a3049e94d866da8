#pragma once

// How many processors work shared out over threads can use.

#include <cstddef>

namespace ovix::platform {

// Processors the calling thread may run on; at least 1.
std::size_t usable_processors();

}  // namespace ovix::platform
