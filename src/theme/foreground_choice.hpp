#pragma once

// One foreground colour as each theme spells it, and the rule that picks the right spelling for
// a theme and depth. Syntax classes and accents are both rows of such choices.

#include <cstdint>

#include "theme/everforest.hpp"
#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

// The colour inside the `terminal` theme's palette.
struct PaletteChoice {
  enum class Rule : uint8_t {
    Foreground,  // the `foreground` slot, unguarded
    Ensure,      // slot `a` guarded against `background`
    Pair,        // slot `a`, else `b`, guarded against `background`
  };
  Rule rule = Rule::Foreground;
  PaletteSlot a = PaletteSlot::Foreground;
  PaletteSlot b = PaletteSlot::Foreground;
};

struct ForegroundChoice {
  tui::Rgb EverforestColors::* everforest;  // the same named colour in dark and light variants
  tui::Rgb catppuccin;
  tui::Color terminal_fixed;  // without a palette; written as is at every depth
  PaletteChoice palette;
};

// A style that sets only the chosen foreground, or nothing at all at NoColor.
tui::Style foreground_style(const Theme& theme, const ForegroundChoice& choice);

}  // namespace ovix::theme
