/*
 * Moves a callable into a detached std::thread and stops its exceptions at the thread's edge,
 * where an escaping one would end the process.
 */
#include "tasks/job_thread.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include "git/remote/redaction.hpp"
#include "platform/log.hpp"

namespace ovix::tasks {

std::expected<void, platform::IoError> start_job_thread(std::move_only_function<void()> body) {
  try {
    std::thread([body = std::move(body)]() mutable noexcept {
      try {
        body();
      } catch (...) {
        // A job's exception may quote Git or a remote URL: no credential reaches the log.
        const std::string text = git::remote::redact_credentials(current_exception_text());
        platform::log::write(platform::log::Level::Error, "ovix::tasks", "background job failed", {{"error", text}});
      }
    }).detach();
  } catch (const std::system_error& error) {
    // The std::thread constructor reports a refused thread by throwing, and body has then been
    // moved away and never runs.
    platform::IoError failure = platform::IoError::from_error_code(error.code());
    failure.step = "failed to spawn thread";
    return std::unexpected(std::move(failure));
  }
  return {};
}

std::string current_exception_text() {
  try {
    // Rethrows the exception being handled so that its type can be examined; with none in flight
    // this calls std::terminate.
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace ovix::tasks
