#pragma once

// Colour and style values of the terminal toolkit. Shared by everything that draws; the theme
// produces them, the cell buffer stores them and the terminal writer turns them into SGR.

#include <cstdint>
#include <optional>

namespace ovix::tui {

// A 24-bit sRGB colour.
struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour written to the terminal.
struct Color {
  enum class Kind : uint8_t {
    Default,  // the terminal's own default foreground or background
    Basic,    // one of the 16 basic colours (0 black .. 7 white, 8..15 bright), written 30-37/90-97
    Indexed,  // a 256-colour palette entry, always written 38;5;n / 48;5;n, even below 16
    Rgb,      // written 38;2;r;g;b / 48;2;r;g;b
  };
  Kind kind = Kind::Default;
  uint8_t index = 0;  // Basic (0..15) or Indexed (0..255)
  Rgb rgb{};

  static constexpr Color terminal_default() { return Color{}; }
  static constexpr Color basic(uint8_t n) { return Color{Kind::Basic, static_cast<uint8_t>(n & 15), {}}; }
  static constexpr Color indexed(uint8_t n) { return Color{Kind::Indexed, n, {}}; }
  static constexpr Color rgb_color(Rgb c) { return Color{Kind::Rgb, 0, c}; }
  static constexpr Color rgb_color(uint8_t r, uint8_t g, uint8_t b) { return Color{Kind::Rgb, 0, Rgb{r, g, b}}; }

  friend constexpr bool operator==(const Color& a, const Color& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case Kind::Default: return true;
      case Kind::Basic:
      case Kind::Indexed: return a.index == b.index;
      case Kind::Rgb: return a.rgb == b.rgb;
    }
    return false;
  }
};

// Text attributes; a set is a bit mask.
enum class Modifier : uint8_t {
  None = 0,
  Bold = 1 << 0,
  Dim = 1 << 1,
  Italic = 1 << 2,
  Underlined = 1 << 3,
  Reversed = 1 << 4,
};

constexpr Modifier operator|(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Modifier operator&(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr Modifier operator~(Modifier a) { return static_cast<Modifier>(~static_cast<uint8_t>(a) & 0x1f); }
constexpr Modifier& operator|=(Modifier& a, Modifier b) { return a = a | b; }
constexpr Modifier& operator&=(Modifier& a, Modifier b) { return a = a & b; }
constexpr bool has(Modifier set, Modifier m) { return (set & m) != Modifier::None; }

// A style layer: what it sets, it overrides; what it leaves absent, it keeps from below.
struct Style {
  std::optional<Color> fg;
  std::optional<Color> bg;
  Modifier add_modifier = Modifier::None;
  Modifier sub_modifier = Modifier::None;

  // Layers `other` over this style: a later layer wins wherever it sets something.
  constexpr Style patch(const Style& other) const {
    Style out = *this;
    if (other.fg) out.fg = other.fg;
    if (other.bg) out.bg = other.bg;
    out.add_modifier = (out.add_modifier & ~other.sub_modifier) | other.add_modifier;
    out.sub_modifier = (out.sub_modifier & ~other.add_modifier) | other.sub_modifier;
    return out;
  }

  friend constexpr bool operator==(const Style&, const Style&) = default;
};

}  // namespace ovix::tui
