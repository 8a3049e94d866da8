#pragma once

#include <cstdint>

#include "tui/style.hpp"

namespace ovix::theme {

// Writes a colour table entry the way designers quote it: hex(0x1e1e2e).
constexpr tui::Rgb hex(uint32_t rrggbb) {
  return tui::Rgb{static_cast<uint8_t>((rrggbb >> 16) & 0xff), static_cast<uint8_t>((rrggbb >> 8) & 0xff),
                  static_cast<uint8_t>(rrggbb & 0xff)};
}

inline constexpr tui::Rgb kBlack = hex(0x000000);
inline constexpr tui::Rgb kWhite = hex(0xffffff);

}  // namespace ovix::theme
