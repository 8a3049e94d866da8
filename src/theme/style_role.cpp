#include "theme/style_role.hpp"

#include <array>

namespace ovix::theme {
namespace {

using enum tui::Modifier;

// Indexed by StyleRole.
constexpr std::array<tui::Modifier, kStyleRoleCount> kNoColorAttributes{
    None,                         // Screen
    Dim,                          // Backdrop
    None,                         // Text
    Dim,                          // Muted
    None,                         // Border
    Bold,                         // FocusBorder
    None,                         // Panel
    Bold | Reversed,              // ListCursor
    Dim,                          // Tab
    Bold | Reversed,              // TabActive
    Reversed,                     // KeyBadge
    Bold | Underlined,            // HintKey
    None,                         // HintKeyFill
    None,                         // HintLabel
    None,                         // HintFill
    None,                         // SolidFill
    Bold,                         // ScrollThumb
    Reversed,                     // StatusBar
    Bold | Reversed,              // ModeNormal
    Bold | Underlined | Reversed,  // ModeInsert
    Bold,                         // Heading
    Bold,                         // Success
    Bold | Underlined,            // Warning
    Bold | Underlined,            // Error
    Italic,                       // Info
    None,                         // Graph
    Bold,                         // Hash
    None,                         // Subject
    Italic,                       // Refs
    Dim,                          // Secondary
    Bold,                         // Folder
    Bold | Reversed,              // RowCursor
    None,                         // DiffAdded
    None,                         // DiffRemoved
    None,                         // DiffContext
    Bold,                         // DiffHunkHeader
    Bold | Underlined,            // DiffFileHeader
    Dim,                          // Gutter
    None,                         // IntralineAdded
    None,                         // IntralineRemoved
    Underlined,                   // Marked
    Bold | Reversed,              // DiffCursor
};
static_assert(kNoColorAttributes[static_cast<std::size_t>(StyleRole::ListCursor)] == (Bold | Reversed));
static_assert(kNoColorAttributes[static_cast<std::size_t>(StyleRole::Marked)] == Underlined);

}  // namespace

tui::Modifier no_color_attributes(StyleRole role) {
  const auto i = static_cast<std::size_t>(role);
  return i < kNoColorAttributes.size() ? kNoColorAttributes[i] : None;
}

}  // namespace ovix::theme
