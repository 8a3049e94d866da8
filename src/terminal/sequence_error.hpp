#pragma once

// Why a sibling-terminal sequence (shapes, clipboard, working directory) cannot be written. The
// encoders return it and write nothing; the caller leaves that sequence out and reports the text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace ovix::terminal {

inline constexpr std::size_t kMaxShapeRecords = 256;
inline constexpr std::size_t kMaxShapePayloadBytes = 65536;
inline constexpr std::size_t kMaxWorkingDirectoryBytes = 4096;
inline constexpr std::size_t kMaxClipboardBytes = 1048576;

struct TerminalSequenceError {
  // "invalid grid shape: {}" with a fixed detail text.
  struct InvalidShape {
    std::string detail;
    friend bool operator==(const InvalidShape&, const InvalidShape&) = default;
  };
  struct ShapeLimit {
    std::size_t records = 0;
    friend bool operator==(const ShapeLimit&, const ShapeLimit&) = default;
  };
  struct PayloadLimit {
    std::size_t bytes = 0;
    friend bool operator==(const PayloadLimit&, const PayloadLimit&) = default;
  };
  struct Osc7WorkingDirectory {
    std::filesystem::path path;
    friend bool operator==(const Osc7WorkingDirectory&, const Osc7WorkingDirectory&) = default;
  };
  struct Osc7WorkingDirectoryLimit {
    std::size_t bytes = 0;
    friend bool operator==(const Osc7WorkingDirectoryLimit&, const Osc7WorkingDirectoryLimit&) = default;
  };
  struct Osc9WorkingDirectory {
    std::filesystem::path path;
    friend bool operator==(const Osc9WorkingDirectory&, const Osc9WorkingDirectory&) = default;
  };
  struct Osc9WorkingDirectoryLimit {
    std::size_t bytes = 0;
    friend bool operator==(const Osc9WorkingDirectoryLimit&, const Osc9WorkingDirectoryLimit&) = default;
  };
  struct ClipboardLimit {
    std::size_t bytes = 0;
    friend bool operator==(const ClipboardLimit&, const ClipboardLimit&) = default;
  };

  using Value = std::variant<InvalidShape, ShapeLimit, PayloadLimit, Osc7WorkingDirectory, Osc7WorkingDirectoryLimit,
                             Osc9WorkingDirectory, Osc9WorkingDirectoryLimit, ClipboardLimit>;
  Value value;

  // The text users read (status row, log field, I/O error); paths unquoted, bytes that are not
  // UTF-8 shown as U+FFFD.
  std::string display() const;
  // The variant's name with its payload in parentheses: ShapeLimit(257), InvalidShape("...").
  std::string debug_text() const;

  friend bool operator==(const TerminalSequenceError&, const TerminalSequenceError&) = default;
};

}  // namespace ovix::terminal
