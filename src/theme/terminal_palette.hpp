#pragma once

// The `terminal` theme: inside ulmar at true colour it draws with that terminal's own palette,
// handed over in ULMAR_PALETTE; everywhere else it uses fixed palette indices.

#include <array>
#include <optional>
#include <string_view>

#include "theme/color_depth.hpp"
#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

// The environment variable ulmar puts its palette in.
inline constexpr const char* kPaletteVariable = "ULMAR_PALETTE";

// The 21 colour fields of a ULMAR_PALETTE value, in field order: foreground, background, focus,
// accent, surface, then ANSI colours 0..15. Exactly "1" and 21 times ':' plus six upper-case
// hexadecimal digits (148 bytes); anything else yields nothing.
std::optional<std::array<tui::Rgb, 21>> parse_ulmar_palette(std::string_view value);

// The full palette: the 21 fields in their slots and the derived slots computed from them.
Palette derive_palette(const std::array<tui::Rgb, 21>& fields);

// The `terminal` theme at `depth`, given the value of ULMAR_PALETTE (nullopt when unset). The
// value is looked at only at true colour.
Theme terminal_theme_from(ColorDepth depth, std::optional<std::string_view> palette_value);

// The `terminal` theme at `depth`; reads ULMAR_PALETTE from the environment only at true colour.
// Never fails: without a usable palette the theme has none.
Theme terminal_theme(ColorDepth depth);

}  // namespace ovix::theme
