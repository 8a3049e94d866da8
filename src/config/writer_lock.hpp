#pragma once

// The one lock that serialises rewrites of the user configuration file within this process: a
// trust write or a preview save holds it across the whole load, read, edit and atomic write.
//
// Holding it is checked by the compiler: every function that writes the user file takes a
// `const ConfigWriterLock::Guard&`, and a Guard comes only from lock().
//
// It breaks only when an exception escapes while it is held, since the file may then be left
// mid-edit by this process's reckoning; later holders are refused for good. An ordinary failed
// write (a full disk, say) is an error value and leaves the lock usable, or one failure would
// block every later save.

#include <variant>

#include "platform/breakable_lock.hpp"

namespace ovix::config {

using platform::kPoisonedLockText;

// It guards the file, not a value of its own.
using ConfigWriterLock = platform::BreakableLock<std::monostate>;

}  // namespace ovix::config
