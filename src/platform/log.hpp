#pragma once

// The diagnostic log. Every module writes its events here, one line each:
//
//   DEBUG ovix::git::stash: stashes loaded repository=/src/app entries=2
//
// level, target, message, then `name=value` fields. The log is silent until a sink is installed
// (a file named by the user at start-up, or a recording in tests); until then `enabled` is one
// atomic load and `write` returns at once. Nothing here ever writes to the terminal: a stray line
// on standard output or standard error would tear the frame.
//
// Values are escaped so that one event is always one line: control characters, backslash, double
// quote and ill-formed UTF-8 become escapes (`\n`, `\\`, `\"`, `\x1b`, `\u0085`), and a value
// holding a blank (or nothing) is written in double quotes. A path holding a line break therefore
// cannot forge a second log line.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/io_error.hpp"

namespace ovix::platform::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_name(Level level);

// One `name=value` pair of an event. Texts are borrowed, not copied: a field lives only for the
// call it is written in.
struct Field {
  using Value = std::variant<std::string_view, std::int64_t, std::uint64_t, bool>;

  Field(std::string_view name, std::string_view text) : name(name), value(text) {}
  Field(std::string_view name, const std::string& text) : name(name), value(std::string_view(text)) {}
  Field(std::string_view name, const char* text) : name(name), value(std::string_view(text)) {}
  Field(std::string_view name, const std::filesystem::path& path) : name(name), value(std::string_view(path.native())) {}
  Field(std::string_view name, bool flag) : name(name), value(flag) {}
  template <std::signed_integral T>
  Field(std::string_view name, T number) : name(name), value(static_cast<std::int64_t>(number)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  Field(std::string_view name, T number) : name(name), value(static_cast<std::uint64_t>(number)) {}

  std::string_view name;
  Value value;
};

// Whether an event of this level and target would be written. Callers check it before building
// fields that cost anything to compute.
bool enabled(Level level, std::string_view target);

// Writes one event when `enabled`; never fails and never throws.
void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields = {});

// The line `write` hands to the sink, without the time stamp a file sink puts in front.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::initializer_list<Field> fields);

// Installs a sink that appends to the file (created with mode 0600 when missing) and writes events
// of `threshold` and above. Replaces any sink installed before.
std::expected<void, IoError> open_file(const std::filesystem::path& path, Level threshold = Level::Debug);

// Removes the installed sink; the log is silent again.
void close();

// Installs a sink that keeps every line in memory for as long as the recording lives (tests).
// Replaces any sink installed before; the log is silent again once the recording is dropped.
class Recording {
 public:
  explicit Recording(Level threshold = Level::Trace);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The lines written so far, oldest first, without time stamps.
  std::vector<std::string> lines() const;

  struct Store;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace ovix::platform::log
