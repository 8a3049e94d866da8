/*
 * Turns a failed Git run into the text users read. The display method visits the stored variant
 * with one handler for each failure type, and the helpers supply the stream names and the short
 * form of the time-out.
 */
#include "git/command/git_process_error.hpp"

#include <fmt/format.h>

#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::command {

namespace {

// Joins the call operators of several lambdas into one overload set, so std::visit picks the
// handler by type. A variant type that no handler accepts does not compile.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Integer part, then fractional digits until nothing is left (no trailing zeros), then the unit.
std::string decimal_with_unit(std::uint64_t integer, std::uint64_t fraction, std::uint64_t divisor,
                              std::string_view unit) {
  // `divisor` is the place value of the first fractional digit, and `fraction` must be below ten
  // times it. For 1.05s, 50,000,000 over 100,000,000 gives 0, then over 10,000,000 gives 5, and
  // the loop ends with nothing left.
  std::string digits;
  while (fraction > 0 && divisor > 0) {
    digits += static_cast<char>('0' + fraction / divisor);
    fraction %= divisor;
    divisor /= 10;
  }
  if (digits.empty()) return fmt::format("{}{}", integer, unit);
  return fmt::format("{}.{}{}", integer, digits, unit);
}

}  // namespace

std::string_view stream_name(GitStream stream) {
  return stream == GitStream::Stdout ? "standard output" : "standard error";
}

std::string format_duration(std::chrono::nanoseconds duration) {
  constexpr std::uint64_t kPerSecond = 1'000'000'000;
  // A negative duration counts as zero and reads 0ns.
  const std::uint64_t total = duration.count() < 0 ? 0 : static_cast<std::uint64_t>(duration.count());
  const std::uint64_t secs = total / kPerSecond;
  const std::uint64_t nanos = total % kPerSecond;
  // The largest unit with a non-zero whole part is chosen: 1,500,000,000 ns gives 1.5s,
  // 250,000,000 ns gives 250ms and 12,500 ns gives 12.5µs.
  if (secs > 0) return decimal_with_unit(secs, nanos, kPerSecond / 10, "s");
  if (nanos >= 1'000'000) return decimal_with_unit(nanos / 1'000'000, nanos % 1'000'000, 100'000, "ms");
  if (nanos >= 1'000) return decimal_with_unit(nanos / 1'000, nanos % 1'000, 100, "\u00b5s");
  return decimal_with_unit(nanos, 0, 1, "ns");
}

std::string GitProcessError::display() const {
  // std::visit needs one result type, so the fixed text for a cancelled run is wrapped in a
  // std::string as well.
  return std::visit(
      Overloaded{
          [](const Spawn& e) { return fmt::format("could not start Git: {}", e.error.display()); },
          [](const ProcessTree& e) { return fmt::format("could not establish Git process-tree ownership: {}", e.text); },
          [](const Capture& e) { return fmt::format("could not capture Git {}", stream_name(e.stream)); },
          [](const Wait& e) { return fmt::format("could not wait for Git: {}", e.error.display()); },
          [](const Read& e) {
            return fmt::format("could not read Git {}: {}", stream_name(e.stream), e.error.display());
          },
          [](const WriteStdin& e) { return fmt::format("could not write Git standard input: {}", e.error.display()); },
          [](const OutputLimit& e) {
            return fmt::format("Git {} exceeded the {} byte limit", stream_name(e.stream), e.limit);
          },
          [](const Cancelled&) { return std::string("Git command was cancelled"); },
          [](const TimedOut& e) { return fmt::format("Git command timed out after {}", format_duration(e.timeout)); },
          [](const Exited& e) {
            std::string code = e.code ? fmt::format("Some({})", *e.code) : std::string("None");
            // Decoding comes before trimming, since the raw bytes need not be UTF-8. The text does
            // not show whether standard error was truncated.
            std::string text = platform::lossy_utf8(e.stderr_bytes);
            return fmt::format("Git exited unsuccessfully ({}): {}", code, trim_unicode_whitespace(text));
          },
      },
      value);
}

}  // namespace ovix::git::command
