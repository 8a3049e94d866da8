#pragma once

// The theme value every drawing function receives: which scheme, at which colour depth, and for
// the `terminal` scheme inside ulmar the colours taken from that terminal's own palette.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "theme/color_depth.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

enum class ThemeId : uint8_t {
  EverforestDarkHard = 0,
  EverforestDarkMedium = 1,
  EverforestDarkSoft = 2,
  EverforestLightHard = 3,
  EverforestLightMedium = 4,
  EverforestLightSoft = 5,
  Terminal = 6,
  CatppuccinMocha = 7,
};
inline constexpr std::size_t kThemeCount = 8;

// The configuration name of a theme, e.g. "everforest-dark-medium".
std::string_view theme_name(ThemeId id);

// Slots of the `terminal` theme's palette: 0..20 read from ULMAR_PALETTE, 21..36 derived.
enum class PaletteSlot : uint8_t {
  Ansi0, Ansi1, Ansi2, Ansi3, Ansi4, Ansi5, Ansi6, Ansi7,
  Ansi8, Ansi9, Ansi10, Ansi11, Ansi12, Ansi13, Ansi14, Ansi15,
  Foreground,          // 16
  Background,          // 17
  Focus,               // 18
  Accent,              // 19
  Surface,             // 20
  DimText,             // 21
  Border,              // 22
  HintFill,            // 23
  Bar,                 // 24
  CursorFill,          // 25
  CursorText,          // 26
  BadgeFill,           // 27
  BadgeText,           // 28
  AddedFill,           // 29
  AddedText,           // 30
  RemovedFill,         // 31
  RemovedText,         // 32
  IntralineAddedFill,  // 33
  IntralineRemovedFill,  // 34
  HintKeyFill,         // 35
  HintKeyText,         // 36
};
inline constexpr std::size_t kPaletteSlots = 37;
static_assert(static_cast<std::size_t>(PaletteSlot::HintKeyText) + 1 == kPaletteSlots);

struct Palette {
  std::array<tui::Rgb, kPaletteSlots> slots{};

  constexpr tui::Rgb operator[](PaletteSlot s) const { return slots[static_cast<std::size_t>(s)]; }
  constexpr tui::Rgb& operator[](PaletteSlot s) { return slots[static_cast<std::size_t>(s)]; }
  friend constexpr bool operator==(const Palette&, const Palette&) = default;
};

// Immutable once built; copied freely.
struct Theme {
  bool has_palette = false;  // only a `terminal` theme whose palette came from ULMAR_PALETTE
  Palette palette{};         // read only when has_palette
  ColorDepth depth = ColorDepth::TrueColor;
  ThemeId id = ThemeId::Terminal;

  friend constexpr bool operator==(const Theme&, const Theme&) = default;
};

// A theme name that no theme bears, kept as given.
struct UnknownTheme {
  std::string name;
  friend bool operator==(const UnknownTheme&, const UnknownTheme&) = default;
};

// The theme of that name built at `depth`; `terminal` goes through `terminal_theme`.
std::expected<Theme, UnknownTheme> parse_theme(std::string_view name, ColorDepth depth);

}  // namespace ovix::theme
