#pragma once

// The synchronisation retried with the terminal handed to Git, for a failure that needs a
// password or a host-key answer. Git prompts on the terminal itself; its standard error reaches
// the terminal only through a relay that redacts credentials token by token and turns control
// characters into U+FFFD (a server's sideband text is relayed by Git verbatim, and could otherwise
// drive the user's terminal); a push's standard output is captured for its porcelain. The result
// is judged as the worker path judges it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"
#include "platform/fd.hpp"
#include "platform/io_error.hpp"

namespace ovix::git::remote {

inline constexpr std::size_t kInteractiveReadChunk = 16384;
inline constexpr std::size_t kKeptDiagnostics = 65536;
inline constexpr std::size_t kKeptPorcelain = 2097152;
inline constexpr std::size_t kLongestDiagnosticToken = 16384;
inline constexpr std::string_view kOversizedTokenMarker = "[oversized diagnostic token omitted]";
inline constexpr std::string_view kRelayWriteFailed =
    "could not write sanitized interactive Git diagnostics to the terminal";

// What one reader kept.
struct CapturedStream {
  std::string bytes;
  bool truncated = false;  // more arrived than was kept

  friend bool operator==(const CapturedStream&, const CapturedStream&) = default;
};

// Where relayed diagnostics go: the terminal's standard error, or a test's buffer.
class DiagnosticWriter {
 public:
  virtual ~DiagnosticWriter() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool flush() = 0;
};

// The relay's running state between tokens.
struct RelayState {
  std::string token;
  bool oversized = false;
  bool write_failed = false;
  CapturedStream copy;
  std::size_t limit = kKeptDiagnostics;
};

// Reads `pipe` to its end, relaying it to `writer` and keeping at most `limit` bytes. The pipe
// is closed when it returns. A failed write stops writing, not reading; it is the error at the end.
std::expected<CapturedStream, platform::IoError> relay_git_diagnostics(platform::Fd pipe, DiagnosticWriter& writer,
                                                                      std::size_t limit);

// Reads `pipe` to its end, keeping at most `limit` bytes; closed when it returns.
std::expected<CapturedStream, platform::IoError> capture_porcelain(platform::Fd pipe, std::size_t limit);

// The verdict for a fetch or pull from its exit and its relayed diagnostics.
SyncResult finish_interactive_synchronization(const SyncRequest& request, bool exit_code_is_zero,
                                              std::optional<std::int32_t> exit_code, std::string_view diagnostics,
                                              bool diagnostics_truncated);

// One hand-off: the HEAD check, then Git with the terminal (prompts allowed), waited for without
// limit. Called with the terminal released and SIGINT/SIGQUIT held off (platform::InterruptScope).
SyncResult run_interactive_synchronization(const SyncRequest& request);

}  // namespace ovix::git::remote
