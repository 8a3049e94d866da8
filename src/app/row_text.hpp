#pragma once

// The texts the panes draw, as styled pieces. The same builders feed the renderer and the width
// measures, so a pane's natural width is the width of what it will draw.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/accent.hpp"
#include "theme/style_role.hpp"

namespace ovix::app {

struct TextPiece {
  std::string text;
  std::optional<theme::StyleRole> role;  // none: the line's own style shows through
  std::optional<theme::Accent> accent;   // an icon's tint, drawn in the accent's style
  friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

using RowText = std::vector<TextPiece>;

// Printable ASCII: every byte is a cluster of its own, one column wide.
bool is_plain_ascii(std::string_view text);
// Display columns of `text`, at most 65535.
std::uint16_t text_width(std::string_view text);
// The pieces' widths added, saturating.
std::uint16_t row_width(const RowText& row);
// The pieces one after another, without styles.
std::string joined(const RowText& row);

}  // namespace ovix::app
