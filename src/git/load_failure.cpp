/*
 * Turns errors of Git runs and of output readers into the LoadFailure record. The history, refs
 * and stash entry points share read_failure, which passes a process error on to process_failure
 * and words malformed output itself, so they differ only in their prefix.
 */
#include "git/load_failure.hpp"

namespace ovix::git {

LoadFailureKind load_failure_kind(const GitProcessError& error) {
  using Kind = GitProcessError::Kind;
  // There is no default label, so a compiler that warns about unhandled enumerators points here
  // when a Kind is added.
  switch (error.kind()) {
    case Kind::Spawn: return LoadFailureKind::Spawn;
    case Kind::OutputLimit: return LoadFailureKind::OutputLimit;
    case Kind::Cancelled: return LoadFailureKind::Cancelled;
    case Kind::TimedOut: return LoadFailureKind::TimedOut;
    case Kind::ProcessTree:
    case Kind::Capture:
    case Kind::Wait:
    case Kind::Read:
    case Kind::WriteStdin:
    case Kind::Exited: return LoadFailureKind::Command;
  }
  // Reached only for a value outside the listed enumerators.
  return LoadFailureKind::Command;
}

LoadFailure process_failure(const GitProcessError& error) {
  return LoadFailure{error.display(), std::nullopt, load_failure_kind(error)};
}

namespace {

// A loader error as a load failure: a Git error as above; Malformed as `malformed_prefix`
// followed by the fixed text (e.g. "Git returned malformed refs: "), kind InvalidData, no path.
LoadFailure read_failure(const GitReadError& error, std::string_view malformed_prefix) {
  // The variant has just two alternatives, so once this test fails the std::get below finds
  // Malformed.
  if (const auto* process = std::get_if<GitProcessError>(&error.value)) return process_failure(*process);
  const auto& malformed = std::get<GitReadError::Malformed>(error.value);
  std::string message(malformed_prefix);
  message += malformed.message;
  return LoadFailure{std::move(message), std::nullopt, LoadFailureKind::InvalidData};
}

}  // namespace

LoadFailure history_failure(const GitReadError& error) {
  return read_failure(error, "Git returned malformed commit history: ");
}

LoadFailure refs_failure(const GitReadError& error) { return read_failure(error, "Git returned malformed refs: "); }

LoadFailure stash_failure(const GitReadError& error) {
  return read_failure(error, "Git returned malformed stashes: ");
}

}  // namespace ovix::git
