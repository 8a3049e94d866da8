#pragma once

// Large blocks that are about to be filled at once.

#include <cstddef>

namespace ovix::platform {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages when
// they are first touched: filling a block of many megabytes then takes a few page faults instead
// of one per 4 KiB. Only advice: nothing happens where the kernel does not take it.
void prefer_huge_pages(const void* data, std::size_t bytes);

}  // namespace ovix::platform
