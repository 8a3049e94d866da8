/*
 * Runs a synchronization with Git as a foreground child and shows its diagnostics while it works.
 * HEAD is checked and the arguments are built before anything is spawned; then one thread relays
 * standard error and, for a push, a second collects the porcelain output. The relay cuts the
 * stream into tokens so that redaction sees whole words, and keeps a bounded copy of what it
 * wrote. Both threads are joined before their results are read. A fetch or pull is then judged by
 * exit code and diagnostics, a push by its porcelain text.
 */
#include "git/remote/interactive_sync.hpp"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "git/command/child_environment.hpp"
#include "git/command/repository_policy.hpp"
#include "git/remote/failure_classification.hpp"
#include "git/remote/head_check.hpp"
#include "git/remote/push_porcelain.hpp"
#include "git/remote/redaction.hpp"
#include "git/remote/sync_arguments.hpp"
#include "git/remote/sync_outcome.hpp"
#include "git/utf8_text.hpp"
#include "platform/environment.hpp"
#include "platform/foreground_child.hpp"
#include "platform/program_lookup.hpp"
#include "platform/standard_error.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends what fits of `bytes` under the copy's limit; the rest marks it truncated.
void keep(RelayState& state, std::string_view bytes) {
  // The inner minimum keeps the unsigned subtraction from wrapping. With a limit of 10 and 8 bytes
  // kept there is room for 2, so "abc" adds "ab" and sets the truncated mark. The cut is by bytes
  // and may fall inside a character.
  const std::size_t room = state.limit - std::min(state.limit, state.copy.bytes.size());
  state.copy.bytes.append(bytes.substr(0, room));
  if (bytes.size() > room) state.copy.truncated = true;
}

void emit(RelayState& state, DiagnosticWriter& writer, std::string_view bytes) {
  // After one failed write no other is tried, but the caller keeps reading. Git can therefore go
  // on writing to the pipe instead of blocking, and the failure is reported once the stream has
  // ended.
  if (!state.write_failed && !writer.write(bytes)) state.write_failed = true;
  keep(state, bytes);
}

// U+0080 to U+009F (C2 80 to C2 9F in UTF-8) become U+FFFD.
std::string without_c1_controls(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Expects valid UTF-8, where C2 occurs only as the first byte of a two-byte character, so the
    // test cannot hit the middle of another one. C2 followed by A0 or above is copied unchanged.
    if (b == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += kReplacement;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Reads `fd` to its end in chunks, handing each to `take`; interruptions are retried.
template <typename Take>
std::expected<void, platform::IoError> read_to_end(int fd, Take&& take) {
  std::array<char, kInteractiveReadChunk> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(platform::IoError::os("read Git output", errno));
    if (n == 0) return {};
    // The view points into the buffer that the next read overwrites, so the callback must copy
    // what it wants to keep.
    take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

class StandardErrorWriter final : public DiagnosticWriter {
 public:
  bool write(std::string_view bytes) override { return platform::write_standard_error(bytes); }
  bool flush() override { return true; }  // unbuffered
};

// A reader thread's result; `panicked` when its body ended by an exception.
struct ReaderResult {
  // Starts as an error, so a reader that never stores a result is not mistaken for one that
  // captured an empty stream.
  std::expected<CapturedStream, platform::IoError> stream = std::unexpected(platform::IoError::other("not run"));
  bool panicked = false;
};

// Takes over the pipe and holds the standard-error lock until the stream ends, so other code that
// takes this lock cannot write in between. An exception must not leave a thread's function, as
// that would end the whole process; it is recorded as a flag instead.
void run_interactive_diagnostics_relay(platform::Fd pipe, ReaderResult& out) {
  try {
    const std::lock_guard lock(platform::standard_error_lock());
    StandardErrorWriter writer;
    out.stream = relay_git_diagnostics(std::move(pipe), writer, kKeptDiagnostics);
  } catch (...) {
    out.panicked = true;
  }
}

void run_interactive_porcelain_capture(platform::Fd pipe, ReaderResult& out) {
  try {
    out.stream = capture_porcelain(std::move(pipe), kKeptPorcelain);
  } catch (...) {
    out.panicked = true;
  }
}

// These settings serve the HEAD check and also supply the program name and configuration of the
// interactive run.
GitSettings handoff_settings() { return GitSettings{"git", std::chrono::seconds(120), 2097152, 65536}; }

std::string optional_code(std::optional<std::int32_t> code) {
  return code ? fmt::format("Some({})", *code) : std::string("None");
}

// Whether `byte` ends a diagnostic token: white space and every other control byte, DEL, and
// the characters that end a URL for the redaction.
bool is_diagnostic_separator(unsigned char byte) {
  // Bytes from 128 up are not separators, so a multi-byte character is never split between two
  // tokens.
  if (byte < 32 || byte == 127) return true;
  switch (byte) {
    case ' ':
    case '"':
    case '<':
    case '>':
    case '[':
    case ']':
    case '`':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

// Writes and keeps the finished token: the marker for an oversized one, else the token decoded
// lossily, redacted, with C1 controls as U+FFFD.
void flush_diagnostic_token(RelayState& state, DiagnosticWriter& writer) {
  // The token was emptied when it passed the limit, so the marker stands for all of it. Clearing
  // the flag lets the next token start afresh.
  if (state.oversized) {
    emit(state, writer, kOversizedTokenMarker);
    state.oversized = false;
    return;
  }
  if (state.token.empty()) return;
  // The order matters: decoding gives the valid UTF-8 that the C1 step relies on, and redaction
  // comes last so that it works on the text as it will be shown.
  const std::string shown = redact_credentials(without_c1_controls(platform::lossy_utf8(state.token)));
  emit(state, writer, shown);
  state.token.clear();
}

}  // namespace

// The state lives outside the chunk callback, so tokens may cross read boundaries: the chunks "ab"
// and "c d" followed by a line feed still give the tokens "abc" and "d".
std::expected<CapturedStream, platform::IoError> relay_git_diagnostics(platform::Fd pipe, DiagnosticWriter& writer,
                                                                      std::size_t limit) {
  RelayState state;
  state.limit = limit;
  state.copy.bytes.reserve(std::min(limit, kInteractiveReadChunk));
  auto read = read_to_end(pipe.get(), [&](std::string_view chunk) {
    for (const char c : chunk) {
      const auto byte = static_cast<unsigned char>(c);
      if (!is_diagnostic_separator(byte)) {
        if (state.oversized) {
          state.copy.truncated = true;
        } else if (state.token.size() < kLongestDiagnosticToken) {
          state.token.push_back(c);
        } else {
          // A token one byte over the limit is dropped whole, not cut, because redaction might not
          // recognise a credential in a fragment. Its remaining bytes are skipped until the next
          // separator.
          state.token.clear();
          state.oversized = true;
          state.copy.truncated = true;
        }
        continue;
      }
      // The pending token goes out before its separator, which keeps the output in its original
      // order.
      flush_diagnostic_token(state, writer);
      // Tab, line feed and carriage return lay the text out; any other control byte could steer
      // the terminal and is shown as U+FFFD.
      const bool layout = c == '\t' || c == '\n' || c == '\r' || byte >= 32;
      emit(state, writer, layout && byte != 127 ? std::string_view(&c, 1) : kReplacement);
    }
  });
  pipe.reset();
  if (!read) return std::unexpected(std::move(read.error()));
  // Output that ends without a separator leaves its last token pending, and it would be lost
  // without this call.
  flush_diagnostic_token(state, writer);
  if (!state.write_failed && !writer.flush()) state.write_failed = true;
  if (state.write_failed) return std::unexpected(platform::IoError::other(kRelayWriteFailed));
  return std::move(state.copy);
}

std::expected<CapturedStream, platform::IoError> capture_porcelain(platform::Fd pipe, std::size_t limit) {
  CapturedStream out;
  auto read = read_to_end(pipe.get(), [&](std::string_view chunk) {
    // Reading goes on to the end of the stream even when no room is left. The surplus is
    // discarded, so Git is not held up by a full pipe.
    const std::size_t room = limit - std::min(limit, out.bytes.size());
    out.bytes.append(chunk.substr(0, room));
    if (chunk.size() > room) out.truncated = true;
  });
  pipe.reset();
  if (!read) return std::unexpected(std::move(read.error()));
  return out;
}

// Judges a finished run by its exit code. The diagnostics are not searched for login or host-key
// phrases here: every unsuccessful exit is a Command failure, and only the transport refusal gets
// a text and flags of its own.
SyncResult finish_interactive_synchronization(const SyncRequest& request, bool exit_code_is_zero,
                                              std::optional<std::int32_t> exit_code, std::string_view diagnostics,
                                              bool diagnostics_truncated) {
  if (exit_code_is_zero) return SyncSuccess{.request = request, .push_report = std::nullopt};
  if (auto refused = held_back_transport_refusal(request, diagnostics)) {
    return synchronization_outcome(request, GitFailureKind{GitFailureKind::Command{}}, exit_code, diagnostics, *refused,
                                   {diagnostics_truncated, false, false});
  }
  std::string message;
  if (diagnostics.empty()) {
    message = "interactive Git exited unsuccessfully (" + optional_code(exit_code) + "); no success was recorded";
  } else {
    // The trimmed view points into the temporary decoded text, so it has to become a string within
    // the same expression.
    message = std::string(trim_unicode_whitespace(platform::lossy_utf8(diagnostics)));
  }
  return synchronization_outcome(request, GitFailureKind{GitFailureKind::Command{}}, exit_code, diagnostics, message,
                                 {diagnostics_truncated, true, false});
}

SyncResult run_interactive_synchronization(const SyncRequest& request) {
  const GitSettings settings = handoff_settings();
  const platform::CancelToken never;
  // Nothing cancels this local token, so the check cannot be stopped through it.
  const HeadCheck check = read_head_identity(request, settings, never);
  if (!std::holds_alternative<HeadCheck::Unchanged>(check.value)) return verify_head_unchanged(request, check);
  auto command = synchronization_arguments(request);
  if (!command) {
    return synchronization_outcome(request, GitFailureKind{GitFailureKind::InvalidData{}}, std::nullopt, {},
                                   command.error().display(), {});
  }

  const bool push = is_push_kind(request.kind);
  // A pull counts as uncertain along with the pushes, but only a push has its standard output
  // captured.
  const bool uncertain = request.kind != SyncKind::Fetch;
  const auto uncertain_outcome = [&](std::optional<std::int32_t> code, std::string_view diagnostics,
                                     std::string_view message, bool truncated) {
    return synchronization_outcome(request, GitFailureKind{GitFailureKind::UncertainOutcome{}}, code, diagnostics,
                                   message, {truncated, true, uncertain});
  };

  // Program lookup and spawning share one result, so a failure of either is reported as a failed
  // start with no change flagged.
  auto started = [&]() -> std::expected<platform::ForegroundChild, platform::IoError> {
    auto executable = platform::find_program(settings.program);
    if (!executable) return std::unexpected(std::move(executable.error()));
    platform::EnvironmentChanges environment;
    const std::vector<std::string_view> base = platform::current_environment();
    command::configure_environment(environment, true, base);
    command::add_command_settings(environment, *command, settings.config);
    platform::ForegroundRequest spawn;
    spawn.executable = std::move(*executable);
    spawn.argv.push_back(settings.program);
    spawn.argv.insert(spawn.argv.end(), command->args.begin(), command->args.end());
    spawn.environment = environment.apply(base);
    // Without this pipe a push would have no porcelain text to judge. For a fetch or pull no pipe
    // is requested.
    spawn.stdout_pipe = push;
    return platform::ForegroundChild::spawn(spawn);
  }();
  if (!started) {
    return synchronization_outcome(request, GitFailureKind{GitFailureKind::Command{}}, std::nullopt, {},
                                   "could not start interactive Git: " + started.error().display(), {});
  }
  platform::ForegroundChild child = std::move(*started);
  // The child is already running here, so it is killed and waited for, and the result is uncertain
  // because it may have acted in the meantime.
  if (!child.stderr_pipe()) {
    child.kill();
    (void)child.wait();
    return uncertain_outcome(std::nullopt, {}, "interactive Git did not provide its diagnostic pipe; refresh required",
                             false);
  }

  ReaderResult relayed;
  ReaderResult captured;
  // The readers start before the wait: a child that filled a pipe nobody drains would block, and
  // the wait with it. They write to the two locals by reference, so every return from here on must
  // join first; destroying a joinable thread also ends the process.
  std::thread relay(run_interactive_diagnostics_relay, std::move(child.stderr_pipe()), std::ref(relayed));
  std::thread capture;
  if (push) capture = std::thread(run_interactive_porcelain_capture, std::move(child.stdout_pipe()), std::ref(captured));
  const auto join = [&] {
    if (capture.joinable()) capture.join();
    relay.join();
  };

  auto status = child.wait();
  if (!status) {
    // Killing comes before joining, since the readers finish only when the pipes reach their end.
    child.kill();
    (void)child.wait();
    join();
    return uncertain_outcome(std::nullopt, {},
                             "could not wait for interactive Git: " + status.error().display() + "; refresh required",
                             false);
  }
  // Joining makes the readers' results complete and readable without a data race.
  join();
  const std::optional<std::int32_t> code = status->code;
  // An empty optional does not equal 0, so a child without an exit code is not taken for a
  // success.
  const bool zero = code == 0;
  // Tested before the stream, which after an exception may still hold its initial error and would
  // lead to the wrong message.
  if (relayed.panicked) {
    return uncertain_outcome(code, {}, "interactive Git diagnostic reader panicked; refresh required", false);
  }
  if (!relayed.stream) {
    return uncertain_outcome(code, {}, "could not safely relay interactive Git diagnostics; refresh required", false);
  }
  const CapturedStream& diagnostics = *relayed.stream;
  if (!push) {
    return finish_interactive_synchronization(request, zero, code, diagnostics.bytes, diagnostics.truncated);
  }
  if (captured.panicked) {
    return uncertain_outcome(code, diagnostics.bytes, "interactive push porcelain reader panicked; refresh required",
                             diagnostics.truncated);
  }
  if (!captured.stream) {
    return uncertain_outcome(code, diagnostics.bytes, "could not capture interactive push porcelain; refresh required",
                             diagnostics.truncated);
  }
  // A cut report is not parsed, because the line about a rejected ref could lie beyond the cut.
  // Truncated diagnostics are only flagged, as they do not decide the result.
  if (captured.stream->truncated) {
    return synchronization_outcome(
        request, GitFailureKind{GitFailureKind::OutputLimit{}}, code, diagnostics.bytes,
        fmt::format("interactive push output exceeded the {} byte limit; the remote outcome could not be confirmed",
                    kKeptPorcelain),
        {diagnostics.truncated, true, true});
  }
  // A push ended by a signal has no exit code: judged as an unsuccessful exit, reported without one.
  SyncResult result = parse_push_porcelain(request, PushOutput{.stdout_bytes = captured.stream->bytes,
                                                               .stderr_bytes = diagnostics.bytes,
                                                               .exit_code = code.value_or(-1),
                                                               .stderr_truncated = diagnostics.truncated});
  // The -1 passed on for a missing code must not reach the caller as if Git had returned it.
  if (auto* outcome = std::get_if<SyncOutcome>(&result); outcome != nullptr && !code) outcome->exit_code.reset();
  return result;
}

}  // namespace ovix::git::remote
