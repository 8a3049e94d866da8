#include "theme/role_style.hpp"

#include <array>

#include "theme/downgrade.hpp"
#include "theme/role_base.hpp"

namespace ovix::theme {
namespace {

using enum tui::Modifier;

struct IndexedRole {
  std::optional<tui::Color> fg;
  std::optional<tui::Color> bg;
  tui::Modifier attributes;
};

// Palette indices stay indices at every depth: the terminal's own colours, whatever they are.
constexpr std::optional<tui::Color> idx(uint8_t n) { return tui::Color::indexed(n); }
constexpr std::optional<tui::Color> dflt = tui::Color::terminal_default();
constexpr std::optional<tui::Color> none = std::nullopt;

// The `terminal` theme without a palette. Indexed by StyleRole.
constexpr std::array<IndexedRole, kStyleRoleCount> kTerminalRoles{{
    {dflt, dflt, None},          // Screen
    {idx(8), dflt, None},        // Backdrop
    {dflt, none, None},          // Text
    {idx(8), none, None},        // Muted
    {idx(8), dflt, None},        // Border
    {idx(14), dflt, Bold},       // FocusBorder
    {dflt, dflt, None},          // Panel
    {dflt, idx(0), Bold},        // ListCursor
    {idx(8), dflt, None},        // Tab
    {idx(0), idx(6), Bold},      // TabActive
    {idx(0), idx(6), Bold},      // KeyBadge
    {idx(14), none, Bold},       // HintKey
    {none, idx(4), None},        // HintKeyFill
    {dflt, none, None},          // HintLabel
    {none, idx(0), None},        // HintFill
    {idx(0), idx(0), None},      // SolidFill
    {idx(12), none, Bold},       // ScrollThumb
    {dflt, idx(0), None},        // StatusBar
    {idx(0), idx(5), Bold},      // ModeNormal
    {idx(0), idx(2), Bold},      // ModeInsert
    {idx(12), none, Bold},       // Heading
    {idx(10), none, None},       // Success
    {idx(11), none, Bold},       // Warning
    {idx(9), none, Bold},        // Error
    {idx(12), none, None},       // Info
    {idx(13), none, None},       // Graph
    {idx(11), none, Bold},       // Hash
    {idx(12), none, None},       // Subject
    {idx(14), none, Italic},     // Refs
    {idx(8), none, None},        // Secondary
    {idx(13), none, Bold},       // Folder
    {dflt, idx(0), Bold},        // RowCursor
    {idx(0), idx(2), None},      // DiffAdded
    {idx(0), idx(1), None},      // DiffRemoved
    {dflt, dflt, None},          // DiffContext
    {dflt, idx(8), Bold},        // DiffHunkHeader
    {idx(13), dflt, Bold},       // DiffFileHeader
    {idx(8), none, None},        // Gutter
    {idx(0), idx(10), Bold},     // IntralineAdded
    {idx(0), idx(9), Bold},      // IntralineRemoved
    {none, none, Underlined},    // Marked
    {none, none, Bold},          // DiffCursor
}};
static_assert(kTerminalRoles[static_cast<std::size_t>(StyleRole::IntralineRemoved)].bg == idx(9));

std::optional<tui::Color> fit(const std::optional<tui::Rgb>& c, ColorDepth depth) {
  if (!c) return std::nullopt;
  return downgrade_color(*c, depth);
}

std::optional<tui::Color> as_rgb(const std::optional<tui::Rgb>& c) {
  if (!c) return std::nullopt;
  return tui::Color::rgb_color(*c);
}

}  // namespace

tui::Style role_style(const Theme& theme, StyleRole role) {
  const auto i = static_cast<std::size_t>(role);
  if (i >= kStyleRoleCount) return tui::Style{};
  // The attributes at NoColor are the same in every theme, so no role base is needed here.
  if (theme.depth == ColorDepth::NoColor) return tui::Style{none, none, no_color_attributes(role), None};

  if (theme.id != ThemeId::Terminal) {
    const RoleBase base = builtin_role_base(theme.id, role);
    return tui::Style{fit(base.fg, theme.depth), fit(base.bg, theme.depth), base.attributes, None};
  }
  if (theme.has_palette) {
    // A palette is only ever read at true colour; its colours are written as they are.
    const RoleBase base = palette_role_base(role, theme.palette);
    return tui::Style{as_rgb(base.fg), as_rgb(base.bg), base.attributes, None};
  }
  const IndexedRole& r = kTerminalRoles[i];
  return tui::Style{r.fg, r.bg, r.attributes, None};
}

}  // namespace ovix::theme
