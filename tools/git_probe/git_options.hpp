#pragma once

// The options shared by every probe subcommand that runs Git, so a reviewer can put a small fake
// Git in place of the real one and bound or cancel its run:
//   --program P          the executable (a bare name is looked up in PATH)
//   --timeout-ms N       the run's time-out
//   --cancel-after-ms N  raise the run's cancel flag after N ms (a timer thread)

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "git/command/git_settings.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::probe {

struct GitOptions {
  git::GitSettings settings;  // the subcommand's defaults until an option changes them
  std::optional<std::chrono::milliseconds> cancel_after;
};

enum class OptionParse { NotMine, Taken, Invalid };

// When args[i] is one of the shared options, stores it with its value and advances `i` to the
// value; Invalid when the value is missing, not a number or too large a duration.
OptionParse parse_git_option(std::span<const std::string> args, std::size_t& i, GitOptions& options);

// A plain decimal number, or nullopt.
std::optional<std::uint64_t> parse_count(std::string_view text);

// Raises `token` once `options.cancel_after` has passed; does nothing without it. Dropping the
// timer stops it without raising the flag.
class CancelTimer {
 public:
  CancelTimer(const GitOptions& options, platform::CancelToken token);

 private:
  std::jthread thread_;
};

}  // namespace ovix::probe
