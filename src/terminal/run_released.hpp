#pragma once

// Hands the terminal to someone else for the length of one call: the modes are left, the call
// runs with the interrupt and quit keys reaching only the foreground child (a Ctrl-C at its prompt
// ends the child, not this process), and the modes are taken back whether or not it succeeded.

#include <expected>
#include <optional>
#include <utility>

#include "platform/foreground_child.hpp"
#include "platform/io_error.hpp"
#include "terminal/modes.hpp"

namespace ovix::terminal {

// "interactive child failed: {}; terminal restoration failed: {}".
platform::IoError child_and_restoration_failed(const platform::IoError& child, const platform::IoError& restoration);

// `run` returns std::expected<T, platform::IoError>. A failed release is the answer and `run` is
// not called; a failed re-acquisition wins over the run's outcome, and when both failed the two
// errors are combined.
template <class Run>
auto run_released(TerminalModes& modes, Run&& run) -> decltype(std::forward<Run>(run)()) {
  using Outcome = decltype(std::forward<Run>(run)());
  if (auto released = modes.release(); !released) return std::unexpected(released.error());
  std::optional<Outcome> outcome;
  {
    platform::InterruptScope interrupts;
    outcome.emplace(std::forward<Run>(run)());
  }
  auto acquired = modes.acquire();
  if (!acquired && !outcome->has_value())
    return std::unexpected(child_and_restoration_failed(outcome->error(), acquired.error()));
  if (!acquired) return std::unexpected(acquired.error());
  return std::move(*outcome);
}

}  // namespace ovix::terminal
