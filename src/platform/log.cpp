/*
 * Turns an event into one escaped line and hands it to the single installed spdlog logger, whose
 * sink appends to a file or to memory. Installing and uninstalling swap the logger, its owner and
 * the threshold together under one mutex. A write first checks the threshold without the lock,
 * then copies the logger pointer under it, and formats and outputs with the lock released.
 */
#include "platform/log.hpp"

#include <fcntl.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/fd.hpp"
#include "platform/utf8.hpp"

namespace ovix::platform::log {

// Shared by a Recording and its sink, so a thread still holding the old logger can append even
// after the Recording is gone.
struct Recording::Store {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

namespace {

// Higher than Error, which is 4, so no level passes the threshold while nothing is installed.
constexpr int kSilent = 255;

constexpr std::array<std::string_view, 5> kLevelNames{"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
// Error is the last level, so its value plus one is the number of names needed: 4 + 1 = 5.
static_assert(kLevelNames.size() == static_cast<std::size_t>(Level::Error) + 1);

// The installed logger. The threshold is read on every call without the lock; the logger itself
// is taken under it, so a sink can be replaced while other threads write.
std::atomic<int> g_threshold{kSilent};
// Guards g_logger and g_owner; the threshold is also stored under it, so that it changes along
// with them.
std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;
const void* g_owner = nullptr;  // the recording that installed the current sink, if one did

spdlog::level::level_enum spdlog_level(Level level) {
  switch (level) {
    case Level::Trace: return spdlog::level::trace;
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warn: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  return spdlog::level::err;
}

// Writes exactly `digits` hex digits, highest first, zeros included: 0x85 with 4 digits goes
// through shifts 12, 8, 4, 0 and gives 0085.
void append_hex_byte(std::string& out, std::string_view prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Appends `text` with everything that could break the line or the field structure escaped.
void append_escaped(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    // Moves pos past what it examined. The loop relies on this for ill-formed input too: the bytes
    // from start to pos are the ones escaped, and without progress it would not end.
    const std::optional<char32_t> point = decode_utf8(text, pos);
    if (!point) {
      for (std::size_t i = start; i < pos; ++i) append_hex_byte(out, "\\x", static_cast<unsigned char>(text[i]), 2);
      continue;
    }
    const char32_t c = *point;
    switch (c) {
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          append_hex_byte(out, "\\x", static_cast<unsigned>(c), 2);
        } else if ((c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) {
          // C1 controls and the Unicode line and paragraph separators end a line for some readers.
          append_hex_byte(out, "\\u", static_cast<unsigned>(c), 4);
        } else {
          out.append(text.substr(start, pos - start));
        }
    }
  }
}

void append_value(std::string& out, const Field::Value& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    // Judged on the raw text. A blank is the one separator that escaping leaves as it is, while
    // tabs and line breaks become escapes and need no quotes.
    const bool quote = text->empty() || text->find(' ') != std::string_view::npos;
    if (quote) out += '"';
    append_escaped(out, *text);
    if (quote) out += '"';
  } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
    out += std::to_string(*number);
  } else if (const auto* number = std::get_if<std::uint64_t>(&value)) {
    out += std::to_string(*number);
  } else {
    out += std::get<bool>(value) ? "true" : "false";
  }
}

std::unique_ptr<spdlog::formatter> formatter(const std::string& pattern, std::string eol) {
  return std::make_unique<spdlog::pattern_formatter>(pattern, spdlog::pattern_time_type::local, std::move(eol));
}

class RecordingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RecordingSink(std::shared_ptr<Recording::Store> store) : store_(std::move(store)) {
    // The bare message with no line ending, so a recorded line equals what format_line returned.
    set_formatter_(formatter("%v", ""));
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    // base_sink already holds its own mutex here, but lines() reads the store without going
    // through the sink, so the store needs this second lock.
    std::lock_guard lock(store_->mutex);
    store_->lines.emplace_back(line.data(), line.size());
  }
  void flush_() override {}

 private:
  std::shared_ptr<Recording::Store> store_;
};

// Appends each line with one write so that a crash leaves whole lines behind; nothing is buffered.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit FileSink(Fd fd) : fd_(std::move(fd)) { set_formatter_(formatter("%Y-%m-%dT%H:%M:%S.%f%z %v", "\n")); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    const char* data = line.data();
    std::size_t left = line.size();
    // Goes on after a short write: if 60 of 100 bytes were taken, the next round sends the other
    // 40. The mutex of base_sink keeps other threads' lines from landing in between.
    while (left > 0) {
      const ssize_t written = ::write(fd_.get(), data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // a full disk loses the line; the program goes on
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  void flush_() override {}

 private:
  Fd fd_;
};

// Makes the logger ready before publishing it, so no writer sees it half configured. A null owner
// marks a sink that no recording owns.
void install(std::shared_ptr<spdlog::sinks::sink> sink, Level threshold, const void* owner) {
  auto logger = std::make_shared<spdlog::logger>("ovix", std::move(sink));
  // spdlog starts at info and would drop debug and trace events; with this, g_threshold is the
  // only filter.
  logger->set_level(spdlog::level::trace);
  // spdlog reports its own failures on standard error by default, which would reach the terminal.
  logger->set_error_handler([](const std::string&) {});
  std::lock_guard lock(g_mutex);
  g_logger = std::move(logger);
  g_owner = owner;
  g_threshold.store(static_cast<int>(threshold), std::memory_order_relaxed);
}

// Removes the sink if `owner` installed it, or whichever is installed when `owner` is null. If
// recording B replaced recording A, destroying A therefore leaves B in place.
void uninstall(const void* owner) {
  // Declared before the lock so that it is destroyed after the unlock: if this was the last
  // reference, the sink is torn down without holding g_mutex.
  std::shared_ptr<spdlog::logger> dropped;
  std::lock_guard lock(g_mutex);
  if (owner != nullptr && g_owner != owner) return;
  g_threshold.store(kSilent, std::memory_order_relaxed);
  dropped = std::exchange(g_logger, nullptr);
  g_owner = nullptr;
}

}  // namespace

std::string_view level_name(Level level) { return kLevelNames[static_cast<std::size_t>(level)]; }

bool enabled(Level level, std::string_view /*target*/) {
  // Relaxed order is enough, since no other data is read on the strength of this value: write
  // takes the logger under the mutex and checks it for null.
  return static_cast<int>(level) >= g_threshold.load(std::memory_order_relaxed);
}

std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::initializer_list<Field> fields) {
  std::string line(level_name(level));
  line += ' ';
  append_escaped(line, target);
  line += ": ";
  append_escaped(line, message);
  for (const Field& field : fields) {
    line += ' ';
    append_escaped(line, field.name);
    line += '=';
    append_value(line, field.value);
  }
  return line;
}

void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  if (!enabled(level, target)) return;
  std::shared_ptr<spdlog::logger> logger;
  {
    std::lock_guard lock(g_mutex);
    // The copy keeps the logger and its sink alive until this call ends, even if another thread
    // uninstalls them meanwhile.
    logger = g_logger;
  }
  if (!logger) return;
  try {
    const std::string line = format_line(level, target, message, fields);
    // Passed as a finished message and not as a format string, so braces in a path or message are
    // not interpreted.
    logger->log(spdlog_level(level), spdlog::string_view_t(line.data(), line.size()));
  } catch (...) {
    // Out of memory while formatting: the event is lost, the caller goes on.
  }
}

std::expected<void, IoError> open_file(const std::filesystem::path& path, Level threshold) {
  // O_APPEND puts each write at the current end of the file, and O_NOCTTY keeps a terminal named
  // by mistake from becoming the controlling one before isatty refuses it.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600));
  if (!fd) return std::unexpected(IoError::from_errno(errno));
  if (::isatty(fd.get()) == 1) return std::unexpected(IoError::other("the log file is a terminal"));
  // Reached only once the file is open and accepted, so a failure leaves the previous sink
  // working.
  install(std::make_shared<FileSink>(std::move(fd)), threshold, nullptr);
  return {};
}

void close() { uninstall(nullptr); }

Recording::Recording(Level threshold) : store_(std::make_shared<Store>()) {
  // The store's address serves as the owner mark; it stays unique because this recording keeps the
  // store alive until its destructor has run uninstall.
  install(std::make_shared<RecordingSink>(store_), threshold, store_.get());
}

Recording::~Recording() { uninstall(store_.get()); }

std::vector<std::string> Recording::lines() const {
  std::lock_guard lock(store_->mutex);
  // Copied under the lock, so the caller's list does not change while other threads go on logging.
  return store_->lines;
}

}  // namespace ovix::platform::log
