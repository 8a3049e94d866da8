#pragma once

#include <cstdint>

namespace ovix::theme {

// How many colours a frame is drawn with.
enum class ColorDepth : uint8_t {
  TrueColor = 0,  // RGB written as 24-bit colours
  Ansi256 = 1,    // RGB replaced by the nearest entry 16..255 of the 256-colour palette
  Ansi16 = 2,     // RGB replaced by one of the 16 basic colours
  NoColor = 3,    // no colour at all; only text attributes
};

}  // namespace ovix::theme
