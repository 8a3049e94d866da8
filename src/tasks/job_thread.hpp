#pragma once

// Starting a background job: one unnamed thread with the default stack, detached at once so that
// nobody ever waits for it (quitting must not wait for Git).

#include <expected>
#include <functional>
#include <string>

#include "platform/io_error.hpp"

namespace ovix::tasks {

// Runs `body` on a new detached thread. An exception that escapes `body` is logged (credentials
// removed from its text) and swallowed there; job bodies catch their own first so that they can
// still answer. Fails only when the system refuses a thread ("failed to spawn thread" and the
// system's error); the caller then ends the run.
std::expected<void, platform::IoError> start_job_thread(std::move_only_function<void()> body);

// Inside a catch block: the text of the exception being handled, or "unknown exception".
std::string current_exception_text();

}  // namespace ovix::tasks
