#pragma once

// The terminal's progress indicator (OSC 9;4), shown while a synchronisation or mutation runs.

#include <cstdint>
#include <string>

namespace ovix::terminal {

// Numbered as the sequence numbers them.
enum class ProgressState : std::uint8_t { None = 0, Normal = 1, Error = 2, Indeterminate = 3 };

// The indicator in `state`; `percent` is written only for Normal, capped at 100.
std::string progress_sequence(ProgressState state, std::uint8_t percent = 0);

// Removes the indicator (state None).
std::string progress_reset_sequence();

}  // namespace ovix::terminal
