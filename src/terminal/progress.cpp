/*
 * Builds the indicator's payload from the state's numeric value and returns it wrapped by osc; a
 * reset is simply the payload for None.
 */
#include "terminal/progress.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "terminal/osc.hpp"

namespace ovix::terminal {

std::string progress_sequence(ProgressState state, std::uint8_t percent) {
  const auto digit = static_cast<unsigned>(state);
  // Normal with percent 250 gives the payload 9;4;1;100.
  if (state == ProgressState::Normal) return osc(fmt::format("9;4;{};{}", digit, std::min<unsigned>(percent, 100)));
  return osc(fmt::format("9;4;{}", digit));
}

std::string progress_reset_sequence() { return progress_sequence(ProgressState::None); }

}  // namespace ovix::terminal
