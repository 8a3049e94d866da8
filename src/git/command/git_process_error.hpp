#pragma once

// Why a Git run failed. The variant order is part of the interface: read jobs classify failures
// by variant (see git/load_failure.hpp), and display texts are exact because users read them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/io_error.hpp"

namespace ovix::git::command {

enum class GitStream : std::uint8_t { Stdout, Stderr };

// "standard output" or "standard error".
std::string_view stream_name(GitStream stream);

struct GitProcessError {
  // "could not start Git: {}" (also "program not found").
  struct Spawn {
    platform::IoError error;
    friend bool operator==(const Spawn&, const Spawn&) = default;
  };
  // "could not establish Git process-tree ownership: {}".
  struct ProcessTree {
    std::string text;
    friend bool operator==(const ProcessTree&, const ProcessTree&) = default;
  };
  // "could not capture Git {}" with the stream name.
  struct Capture {
    GitStream stream;
    friend bool operator==(const Capture&, const Capture&) = default;
  };
  // "could not wait for Git: {}".
  struct Wait {
    platform::IoError error;
    friend bool operator==(const Wait&, const Wait&) = default;
  };
  // "could not read Git {}: {}".
  struct Read {
    GitStream stream;
    platform::IoError error;
    friend bool operator==(const Read&, const Read&) = default;
  };
  // "could not write Git standard input: {}".
  struct WriteStdin {
    platform::IoError error;
    friend bool operator==(const WriteStdin&, const WriteStdin&) = default;
  };
  // "Git {} exceeded the {} byte limit" with the stream name and the limit in plain decimal.
  struct OutputLimit {
    GitStream stream;
    std::size_t limit;
    friend bool operator==(const OutputLimit&, const OutputLimit&) = default;
  };
  // "Git command was cancelled".
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  // "Git command timed out after {}" with the time-out in short form (30s, 1.5s, 250ms).
  struct TimedOut {
    std::chrono::nanoseconds timeout;
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
  };
  // "Git exited unsuccessfully ({}): {}" with Some(code) or None (killed by a signal) and the
  // standard error decoded lossily and trimmed of Unicode white space. Standard output is not kept.
  struct Exited {
    std::string stderr_bytes;
    std::optional<std::int32_t> code;
    bool stderr_truncated = false;
    friend bool operator==(const Exited&, const Exited&) = default;
  };

  using Value = std::variant<Spawn, ProcessTree, Capture, Wait, Read, WriteStdin, OutputLimit, Cancelled,
                             TimedOut, Exited>;
  Value value;

  enum class Kind : std::uint8_t {
    Spawn,
    ProcessTree,
    Capture,
    Wait,
    Read,
    WriteStdin,
    OutputLimit,
    Cancelled,
    TimedOut,
    Exited,
  };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read.
  std::string display() const;

  friend bool operator==(const GitProcessError&, const GitProcessError&) = default;
};

// The standard short form of a duration: 30s, 1.5s, 250ms, 1.000000001s, 12µs, 7ns, 0ns.
std::string format_duration(std::chrono::nanoseconds duration);

}  // namespace ovix::git::command

namespace ovix::git {
using command::GitProcessError;
using command::GitStream;
}  // namespace ovix::git
