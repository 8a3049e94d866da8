/*
 * Builds the terminal theme from an environment value: the text is parsed into 21 colours, which
 * are placed in their slots and then blended into the derived ones. The environment is read in one
 * function only, so the rest works on a value passed in. A refused value is not reported; it
 * leaves has_palette false, and the theme's users then turn to fixed indices.
 */
#include "theme/terminal_palette.hpp"

#include <cstdlib>

#include "theme/contrast.hpp"

namespace ovix::theme {
namespace {

constexpr std::size_t kFieldCount = 21;
// One version byte, then seven bytes per field, a colon and six digits: 1 + 21 * 7 = 148.
constexpr std::size_t kValueLength = 1 + kFieldCount * 7;
static_assert(kValueLength == 148);

// Upper-case only: a lower-case digit means the value is not in ulmar's form.
std::optional<uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<uint8_t> hex_byte(char hi, char lo) {
  const auto h = hex_digit(hi);
  const auto l = hex_digit(lo);
  if (!h || !l) return std::nullopt;
  // "7F" gives 7 * 16 + 15 = 127, and the largest pair gives 255, so the cast loses nothing.
  return static_cast<uint8_t>(*h * 16 + *l);
}

}  // namespace

std::optional<std::array<tui::Rgb, 21>> parse_ulmar_palette(std::string_view value) {
  if (value.size() != kValueLength) return std::nullopt;
  for (const char c : value) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  // With the length fixed, the form is positional: version "1", then ':' RRGGBB 21 times. A
  // misplaced ':' makes some field the wrong length, which this refuses the same way.
  if (value[0] != '1') return std::nullopt;
  std::array<tui::Rgb, kFieldCount> fields{};
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // Field 0 starts at offset 1 and field 20 at 141, ending exactly at 148, so the length check
    // above keeps each slice a full seven bytes.
    const std::string_view field = value.substr(1 + i * 7, 7);
    if (field[0] != ':') return std::nullopt;
    const auto r = hex_byte(field[1], field[2]);
    const auto g = hex_byte(field[3], field[4]);
    const auto b = hex_byte(field[5], field[6]);
    if (!r || !g || !b) return std::nullopt;
    fields[i] = tui::Rgb{*r, *g, *b};
  }
  return fields;
}

Palette derive_palette(const std::array<tui::Rgb, 21>& fields) {
  using S = PaletteSlot;
  Palette p;
  // Relies on the five slots from Foreground on being consecutive in field order, and the next
  // loop on ANSI colours 0 to 15 being slots 0 to 15.
  for (std::size_t i = 0; i < 5; ++i) p.slots[static_cast<std::size_t>(S::Foreground) + i] = fields[i];
  for (std::size_t i = 0; i < 16; ++i) p.slots[i] = fields[5 + i];

  const tui::Rgb fg = p[S::Foreground];
  const tui::Rgb bg = p[S::Background];
  const auto guard = [&](tui::Rgb c, tui::Rgb over) { return ensure_contrast(c, over, fg, bg); };

  p[S::DimText] = mix_linear_srgb(bg, fg, 0.58);
  p[S::Border] = fg;  // when no step reaches the border contrast
  // Finds the smallest step, in hundredths from background towards foreground, that reaches a
  // contrast of 3.0.
  for (int i = 1; i <= 100; ++i) {
    const tui::Rgb c = mix_linear_srgb(bg, fg, i / 100.0);
    if (contrast_ratio(c, bg) >= 3.0) {
      p[S::Border] = c;
      break;
    }
  }
  // Order matters from here on: each text slot is guarded against a fill computed before it, and
  // HintKeyFill blends from HintFill.
  p[S::HintFill] = mix_linear_srgb(bg, p[S::Surface], 0.55);
  p[S::Bar] = mix_linear_srgb(bg, p[S::Surface], 0.32);
  p[S::CursorFill] = mix_linear_srgb(bg, p[S::Accent], 0.18);
  p[S::CursorText] = guard(fg, p[S::CursorFill]);
  p[S::BadgeFill] = mix_linear_srgb(bg, p[S::Accent], 0.62);
  p[S::BadgeText] = guard(bg, p[S::BadgeFill]);
  p[S::AddedFill] = mix_linear_srgb(bg, p[S::Ansi2], 0.06);
  p[S::AddedText] = guard(fg, p[S::AddedFill]);
  p[S::RemovedFill] = mix_linear_srgb(bg, p[S::Ansi1], 0.06);
  p[S::RemovedText] = guard(fg, p[S::RemovedFill]);
  p[S::IntralineAddedFill] = mix_linear_srgb(bg, p[S::Ansi2], 0.14);
  p[S::IntralineRemovedFill] = mix_linear_srgb(bg, p[S::Ansi1], 0.14);
  p[S::HintKeyFill] = mix_linear_srgb(p[S::HintFill], p[S::Accent], 0.2);
  p[S::HintKeyText] = highest_contrast(p[S::HintKeyFill], fg, bg);
  return p;
}

Theme terminal_theme_from(ColorDepth depth, std::optional<std::string_view> palette_value) {
  Theme theme{false, Palette{}, depth, ThemeId::Terminal};
  if (depth != ColorDepth::TrueColor || !palette_value) return theme;
  if (const auto fields = parse_ulmar_palette(*palette_value)) {
    theme.has_palette = true;
    theme.palette = derive_palette(*fields);
  }
  return theme;
}

Theme terminal_theme(ColorDepth depth) {
  // Below true colour the variable is not even read.
  if (depth != ColorDepth::TrueColor) return terminal_theme_from(depth, std::nullopt);
  const char* value = std::getenv(kPaletteVariable);
  if (value == nullptr) return terminal_theme_from(depth, std::nullopt);
  // The view borrows the environment's storage, but the theme keeps only parsed colours, so
  // nothing points there afterwards.
  return terminal_theme_from(depth, std::string_view(value));
}

}  // namespace ovix::theme
