#pragma once

// The rounded shapes the sibling terminal paints under a frame, and the shape frames that carry
// them: validated, serialised, and sent again only when they or the terminal size change.

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/sequence_error.hpp"
#include "terminal/size.hpp"
#include "theme/style_role.hpp"
#include "theme/theme.hpp"
#include "tui/style.hpp"
#include "ui/hit_map.hpp"

namespace ovix::terminal::ulmar {

// One rounded rectangle in cell units (fractions allowed).
struct GridShape {
  std::optional<tui::Rgb> color;  // none: the terminal's foreground colour
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::array<float, 4> radii{};  // fractions of a cell, 0 to 1, in the order written
  bool overlay = true;           // false: the shape replaces what is below it

  friend bool operator==(const GridShape&, const GridShape&) = default;
};

// What the terminal was last sent, kept between frames.
struct GridShapeState {
  std::optional<std::string> last_frame;
  std::optional<TerminalSize> size;  // the size the last frame was sent for

  friend bool operator==(const GridShapeState&, const GridShapeState&) = default;
};

// Whether frames drawn with `theme` get shapes at all: not without colour, and not with the
// `terminal` theme unless the terminal gave its palette.
bool theme_paints_shapes(const theme::Theme& theme);

// The colour of a shape filled with `role`: the role's background, else its foreground, else the
// terminal's foreground (none). Taken from the palette or the built-in theme before any fitting
// to the colour depth: the terminal paints shapes in full colour.
std::optional<tui::Rgb> shape_color(const theme::Theme& theme, theme::StyleRole role);

// At most 256 shapes under the frame's tabs, badges, dialog and prompt buttons, footer chips and
// scrollbars, in the order of the hit entries; entries at or below the topmost modal layer are
// covered by it and get none.
std::vector<GridShape> build_grid_shapes(const app::AppSnapshot& snapshot, std::span<const ui::HitEntry> entries,
                                         const theme::Theme& theme);

// The sequences to write for this frame's shapes, in order: the empty frame when the size
// changed, then the new frame unless the terminal already shows it. Nothing when shapes are not
// offered. On an error nothing is to be written, and the size stays unrecorded so that the next
// frame clears the old shapes again.
std::expected<std::vector<std::string>, TerminalSequenceError> encode_grid_shapes(
    GridShapeState& state, const TerminalCapabilities& capabilities, TerminalSize size,
    std::span<const GridShape> shapes);

}  // namespace ovix::terminal::ulmar
