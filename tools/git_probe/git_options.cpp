/*
 * Reads the Git options shared by subcommands into a GitOptions and acts on the cancel delay among
 * them. parse_git_option is offered one argument at a time and moves the caller's index onto a
 * value it takes; CancelTimer later reads cancel_after from the filled options.
 */
#include "git_options.hpp"

#include <charconv>
#include <condition_variable>
#include <mutex>

namespace ovix::probe {

std::optional<std::uint64_t> parse_count(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12x"; a number too large for 64 bits fails
  // through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

OptionParse parse_git_option(std::span<const std::string> args, std::size_t& i, GitOptions& options) {
  const std::string& name = args[i];
  if (name != "--program" && name != "--timeout-ms" && name != "--cancel-after-ms") return OptionParse::NotMine;
  if (i + 1 >= args.size()) return OptionParse::Invalid;
  const std::string& value = args[++i];
  if (name == "--program") {
    options.settings.program = value;
    return OptionParse::Taken;
  }
  auto count = parse_count(value);
  // Durations are kept in nanoseconds; larger values would overflow them.
  constexpr std::uint64_t kMaxMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::nanoseconds::max()).count();
  if (!count || *count > kMaxMs) return OptionParse::Invalid;
  std::chrono::milliseconds ms(static_cast<std::chrono::milliseconds::rep>(*count));
  if (name == "--timeout-ms") {
    options.settings.timeout = ms;
  } else {
    options.cancel_after = ms;
  }
  return OptionParse::Taken;
}

CancelTimer::CancelTimer(const GitOptions& options, platform::CancelToken token) {
  if (!options.cancel_after) return;
  // Delay and token are captured by value, so the thread does not depend on the constructor's
  // arguments.
  thread_ = std::jthread([delay = *options.cancel_after, token](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate stays false, so a stray wake-up goes back to waiting; only the delay or a stop
    // request ends it.
    wake.wait_for(lock, stop, delay, [] { return false; });
    if (!stop.stop_requested()) token.cancel();
  });
}

}  // namespace ovix::probe
