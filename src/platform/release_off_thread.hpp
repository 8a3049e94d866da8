#pragma once

// Large shared values whose last owner is often the user-interface thread (a repository context of
// a hundred thousand paths, the rows built from it): their destruction runs on a thread of its
// own, so that a key pressed meanwhile is not held up, and afterwards the allocator gives its free
// pages back to the system. Each job thread allocates in an arena of its own, and an arena keeps
// what its thread's values freed, so without that every refresh would leave the pages of the
// load before it resident.

#include <functional>
#include <memory>

namespace ovix::platform {

// At most four allocator arenas for the process, unless MALLOC_ARENA_MAX says otherwise. Jobs run
// on short-lived threads, and with an arena per thread (up to eight per processor) the pages the
// loads before left behind are spread over so many arenas that little of them is ever used again.
// Large blocks are mapped on their own and free tops given back at fixed thresholds, unless the
// environment sets the allocator's tunables. Called once, before the first thread starts.
void bound_allocator_arenas() noexcept;

// Runs `destroy` on a detached thread, then trims the allocator's free pages; when no thread can
// be started, runs both on the calling thread.
void release_off_thread(std::move_only_function<void()> destroy) noexcept;

// Shares `value` so that whoever drops the last reference, it is deleted by release_off_thread.
template <class T>
std::shared_ptr<T> share_released_off_thread(std::unique_ptr<T> value) {
  return std::shared_ptr<T>(value.release(), [](T* held) { release_off_thread([held] { delete held; }); });
}

}  // namespace ovix::platform
