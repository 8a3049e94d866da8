#pragma once

// This process's standard error, shared: whoever writes to it holds the lock for the whole of
// what it writes, so that relayed Git diagnostics and our own messages never interleave.

#include <mutex>
#include <string_view>

namespace ovix::platform {

std::mutex& standard_error_lock();

// Writes all of `bytes` to descriptor 2 (short writes and interruptions retried); false on
// failure. The caller holds standard_error_lock().
bool write_standard_error(std::string_view bytes);

}  // namespace ovix::platform
