#pragma once

// Colours of the language accents that tint file icons.

#include <cstddef>
#include <cstdint>

#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

enum class Accent : uint8_t {
  Neutral = 0,
  Blue = 1,
  Sky = 2,
  Teal = 3,
  Green = 4,
  Yellow = 5,
  Orange = 6,
  Purple = 7,
  Red = 8,
};
inline constexpr std::size_t kAccentCount = 9;

// A style that sets only the accent's foreground (nothing at NoColor).
tui::Style accent_style(const Theme& theme, Accent accent);

}  // namespace ovix::theme
