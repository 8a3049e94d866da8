#include "theme/downgrade.hpp"

#include <algorithm>

namespace ovix::theme {
namespace {

constexpr uint8_t cube_level(int k) { return static_cast<uint8_t>(k == 0 ? 0 : 55 + 40 * k); }

constexpr int square(int v) { return v * v; }

uint8_t nearest_ansi256(tui::Rgb c) {
  // Plain squared distance in sRGB bytes over 16..255 in ascending index order (the cube's
  // nested red, green, blue levels, then the grey ramp); only a strictly smaller distance
  // replaces the best, so a tie keeps the lower index.
  int best_index = 16;
  int best_distance = 3 * 255 * 255 + 1;
  int index = 16;
  for (int r = 0; r < 6; ++r) {
    const int dr = square(c.r - cube_level(r));
    for (int g = 0; g < 6; ++g) {
      const int drg = dr + square(c.g - cube_level(g));
      for (int b = 0; b < 6; ++b, ++index) {
        const int distance = drg + square(c.b - cube_level(b));
        if (distance < best_distance) {
          best_index = index;
          best_distance = distance;
        }
      }
    }
  }
  for (int i = 0; i < 24; ++i, ++index) {
    const int grey = 8 + 10 * i;
    const int distance = square(c.r - grey) + square(c.g - grey) + square(c.b - grey);
    if (distance < best_distance) {
      best_index = index;
      best_distance = distance;
    }
  }
  return static_cast<uint8_t>(best_index);
}

uint8_t nearest_ansi16(tui::Rgb c) {
  const int hi = std::max({c.r, c.g, c.b});
  const int lo = std::min({c.r, c.g, c.b});
  const int chroma = hi - lo;
  if (chroma < 32) {
    if (hi < 48) return 0;
    if (hi < 128) return 8;
    if (hi < 208) return 7;
    return 15;
  }
  const int threshold = lo + chroma * 45 / 100;
  const int red = c.r >= threshold ? 1 : 0;
  const int green = c.g >= threshold ? 2 : 0;
  const int blue = c.b >= threshold ? 4 : 0;
  // The bit order red=1, green=2, blue=4 is exactly the basic colour numbering.
  const int hue = red | green | blue;
  return static_cast<uint8_t>(hi >= 160 ? hue + 8 : hue);
}

}  // namespace

tui::Rgb ansi256_rgb(uint8_t index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return tui::Rgb{grey, grey, grey};
  }
  const int n = std::max(0, index - 16);
  return tui::Rgb{cube_level(n / 36), cube_level(n % 36 / 6), cube_level(n % 6)};
}

tui::Color downgrade_color(tui::Rgb colour, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::TrueColor: return tui::Color::rgb_color(colour);
    case ColorDepth::Ansi256: return tui::Color::indexed(nearest_ansi256(colour));
    case ColorDepth::Ansi16: return tui::Color::basic(nearest_ansi16(colour));
    case ColorDepth::NoColor: return tui::Color::terminal_default();
  }
  return tui::Color::terminal_default();
}

}  // namespace ovix::theme
