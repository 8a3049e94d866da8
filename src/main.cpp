#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <variant>

#include "platform/fatal_signals.hpp"
#include "platform/io_error.hpp"
#include "platform/log.hpp"
#include "platform/release_off_thread.hpp"
#include "platform/standard_error.hpp"
#include "shell/run.hpp"
#include "startup/startup_error.hpp"

namespace {

using ovix::startup::StartupError;

// Help and version go to standard output, usage errors to standard error; the status does not
// depend on whether printing worked.
int print_argument_error(const StartupError::Argument& argument) {
  const bool answer = std::holds_alternative<ovix::config::CliAnswer>(argument.parsed);
  std::FILE* stream = answer ? stdout : stderr;
  const std::string text = std::visit([](const auto& parsed) { return parsed.text; }, argument.parsed);
  errno = 0;
  bool printed = std::fputs(text.c_str(), stream) >= 0;
  printed = std::fflush(stream) == 0 && printed;
  if (!printed) {
    int code = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "ovix: could not print argument error: %s\n",
                 ovix::platform::IoError::from_errno(code).display().c_str());
  }
  return answer ? 0 : 2;
}

int outcome_status(const std::expected<void, StartupError>& outcome) {
  if (outcome) return 0;
  if (const auto* argument = std::get_if<StartupError::Argument>(&outcome.error().value)) {
    return print_argument_error(*argument);
  }
  std::fprintf(stderr, "ovix: %s\n", outcome.error().display().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A Git child that closes its standard input must show up as a write error, not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  ovix::platform::bound_allocator_arenas();
  // Terminated, interrupted or crashing, ovix takes the Git children it runs with it.
  ovix::platform::kill_process_groups_on_fatal_signals();
  int status = 1;
  // Our own words on standard error never interleave with Git's relayed diagnostics.
  try {
    const auto outcome = ovix::shell::run(argc, argv);
    const std::lock_guard lock(ovix::platform::standard_error_lock());
    status = outcome_status(outcome);
  } catch (...) {
    // The unwinding has already given the terminal back.
    const std::lock_guard lock(ovix::platform::standard_error_lock());
    std::fputs("ovix: terminal application panicked\n", stderr);
    status = 1;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  ovix::platform::log::close();
  // Detached workers may still be running: they must not meet destroyed statics.
  std::_Exit(status);
}
