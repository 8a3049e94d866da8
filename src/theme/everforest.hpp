#pragma once

// The named colours of the six everforest themes. Backgrounds differ per variant; foregrounds are
// shared by the three dark and by the three light variants.

#include <optional>

#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

struct EverforestColors {
  // Backgrounds.
  tui::Rgb base_dim;
  tui::Rgb base;
  tui::Rgb raised1;
  tui::Rgb raised2;
  tui::Rgb raised4;
  tui::Rgb raised5;
  tui::Rgb selection_tint;
  tui::Rgb blue_tint;
  tui::Rgb green_tint;
  tui::Rgb red_tint;
  tui::Rgb purple_tint;
  tui::Rgb yellow_tint;
  // Foregrounds.
  tui::Rgb text;
  tui::Rgb grey_faint;
  tui::Rgb grey_mid;
  tui::Rgb grey_strong;
  tui::Rgb red;
  tui::Rgb orange;
  tui::Rgb yellow;
  tui::Rgb green;
  tui::Rgb aqua;
  tui::Rgb blue;
  tui::Rgb purple;
  tui::Rgb badge_green;
  tui::Rgb badge_red;
  tui::Rgb status_fill;
};

// The colours of an everforest theme; nullopt for any other id.
std::optional<EverforestColors> everforest_colors(ThemeId id);

}  // namespace ovix::theme
