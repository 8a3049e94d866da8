/*
 * Supplies the fixed colours and attributes of each style role for the catppuccin theme. A role is
 * used directly as an index into a constant table, and the row is copied into a RoleBase. Unlike
 * the everforest roles, these colours pass through no contrast guard, so a changed value appears
 * exactly as typed.
 */
#include <array>

#include "theme/rgb_hex.hpp"
#include "theme/role_base.hpp"

namespace ovix::theme {
namespace {

using enum tui::Modifier;

// An empty fg or bg means the role does not set that colour. HintFill, for example, has only a
// background, and DiffCursor has neither.
struct FixedRole {
  std::optional<tui::Rgb> fg;
  std::optional<tui::Rgb> bg;
  tui::Modifier attributes;
};

// Lower-case none is a missing colour; None in the last column is the modifier for no attributes.
constexpr std::optional<tui::Rgb> none = std::nullopt;

// Indexed by StyleRole.
constexpr std::array<FixedRole, kStyleRoleCount> kCatppuccinRoles{{
    {hex(0xcdd6f4), hex(0x1e1e2e), None},  // Screen
    {hex(0x45475a), hex(0x181825), Dim},   // Backdrop
    {hex(0xcdd6f4), none, None},           // Text
    {hex(0x6c7086), none, None},           // Muted
    {hex(0x45475a), hex(0x1e1e2e), None},  // Border
    {hex(0xf5e0dc), hex(0x1e1e2e), Bold},  // FocusBorder
    {hex(0xcdd6f4), hex(0x1e1e2e), None},  // Panel
    {hex(0xcdd6f4), hex(0x45475a), Bold},  // ListCursor
    {hex(0x7f849c), hex(0x181825), None},  // Tab
    {hex(0x1e1e2e), hex(0x94e2d5), Bold},  // TabActive
    {hex(0x1e1e2e), hex(0x94e2d5), Bold},  // KeyBadge
    {hex(0x89dceb), none, Bold},           // HintKey
    {none, hex(0x243b55), None},           // HintKeyFill
    {hex(0xcdd6f4), none, None},           // HintLabel
    {none, hex(0x313244), None},           // HintFill
    {hex(0x45475a), hex(0x45475a), None},  // SolidFill
    {hex(0x89b4fa), none, None},           // ScrollThumb
    {hex(0xcdd6f4), hex(0x272839), None},  // StatusBar
    {hex(0x1e1e2e), hex(0xcba6f7), Bold},  // ModeNormal
    {hex(0x1e1e2e), hex(0xa6e3a1), Bold},  // ModeInsert
    {hex(0x89b4fa), none, Bold},           // Heading
    {hex(0xa6e3a1), none, None},           // Success
    {hex(0xf9e2af), none, Bold},           // Warning
    {hex(0xf38ba8), none, Bold},           // Error
    {hex(0x89b4fa), none, None},           // Info
    {hex(0xcba6f7), none, None},           // Graph
    {hex(0xfab387), none, Bold},           // Hash
    {hex(0x89b4fa), none, None},           // Subject
    {hex(0xf9e2af), none, Italic},         // Refs
    {hex(0x7f849c), none, None},           // Secondary
    {hex(0xcba6f7), none, Bold},           // Folder
    {none, hex(0x45475a), Bold},           // RowCursor
    {hex(0xcdd6f4), hex(0x243b32), None},  // DiffAdded
    {hex(0xcdd6f4), hex(0x432c38), None},  // DiffRemoved
    {hex(0xcdd6f4), hex(0x1e1e2e), None},  // DiffContext
    {hex(0x89b4fa), hex(0x313244), Bold},  // DiffHunkHeader
    {hex(0xcba6f7), hex(0x181825), Bold},  // DiffFileHeader
    {hex(0x6c7086), none, None},           // Gutter
    {none, hex(0x365745), None},           // IntralineAdded
    {none, hex(0x623a49), None},           // IntralineRemoved
    {none, none, Underlined},              // Marked
    {none, none, Bold},                    // DiffCursor
}};
// This and the next check pin the first and last rows. A row dropped between them leaves the last
// slot value-initialised and fails the build, but swapped inner rows still compile.
static_assert(kCatppuccinRoles[static_cast<std::size_t>(StyleRole::Screen)].bg == hex(0x1e1e2e));
static_assert(kCatppuccinRoles[static_cast<std::size_t>(StyleRole::DiffCursor)].attributes == Bold);

}  // namespace

RoleBase catppuccin_role_base(StyleRole role) {
  const auto i = static_cast<std::size_t>(role);
  // An out-of-range role gets an empty base, without even the no-colour attributes.
  if (i >= kCatppuccinRoles.size()) return RoleBase{};
  const FixedRole& r = kCatppuccinRoles[i];
  // The no-colour attributes come from the role alone, through the same call the everforest roles
  // use, so they do not depend on the theme.
  return RoleBase{r.fg, r.bg, r.attributes, no_color_attributes(role)};
}

}  // namespace ovix::theme
