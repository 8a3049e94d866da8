/*
 * Resolves a style role to concrete colours for a built-in theme. The everforest table stores
 * pointers to members of EverforestColors instead of RGB values, so one table serves all six
 * variants. Resolving a row reads those members from the given colour set and, for guarded rows,
 * may replace the foreground to keep it legible. Ids that are not everforest go to the catppuccin
 * table instead.
 */
#include <array>

#include "theme/contrast.hpp"
#include "theme/role_base.hpp"

namespace ovix::theme {
namespace {

using enum tui::Modifier;
using Colour = tui::Rgb EverforestColors::*;
using E = EverforestColors;

// `guarded`: the foreground must read on the row's background (ensure(fg over bg)).
struct EverforestRole {
  // Null means the role sets no foreground; the same holds for bg.
  Colour fg;
  bool guarded;
  Colour bg;
  tui::Modifier attributes;
};

// Indexed by StyleRole.
constexpr std::array<EverforestRole, kStyleRoleCount> kEverforestRoles{{
    {&E::text, false, &E::base, None},                   // Screen
    {&E::grey_mid, false, &E::base_dim, Dim},            // Backdrop
    {&E::text, false, nullptr, None},                    // Text
    {&E::grey_faint, false, nullptr, None},              // Muted
    {&E::raised5, false, &E::base, None},                // Border
    {&E::aqua, false, &E::base, Bold},                   // FocusBorder
    {&E::text, false, &E::base, None},                   // Panel
    {&E::text, true, &E::selection_tint, Bold},          // ListCursor
    {&E::grey_strong, false, &E::raised1, None},         // Tab
    {&E::base, true, &E::badge_green, Bold},             // TabActive
    {&E::base, true, &E::badge_green, Bold},             // KeyBadge
    {&E::aqua, false, nullptr, Bold},                    // HintKey
    {nullptr, false, &E::blue_tint, None},               // HintKeyFill
    {&E::text, false, nullptr, None},                    // HintLabel
    {nullptr, false, &E::raised2, None},                 // HintFill
    {&E::raised4, false, &E::raised4, None},             // SolidFill
    {&E::blue, false, nullptr, Bold},                    // ScrollThumb
    {&E::base, true, &E::status_fill, None},             // StatusBar
    {&E::base, true, &E::badge_red, Bold},               // ModeNormal
    {&E::base, true, &E::badge_green, Bold},             // ModeInsert
    {&E::blue, false, nullptr, Bold},                    // Heading
    {&E::green, false, nullptr, None},                   // Success
    {&E::yellow, false, nullptr, Bold},                  // Warning
    {&E::red, false, nullptr, Bold},                     // Error
    {&E::blue, false, nullptr, None},                    // Info
    {&E::purple, false, nullptr, None},                  // Graph
    {&E::orange, false, nullptr, Bold},                  // Hash
    {&E::blue, false, nullptr, None},                    // Subject
    {&E::aqua, false, nullptr, Italic},                  // Refs
    {&E::grey_mid, false, nullptr, None},                // Secondary
    {&E::purple, false, nullptr, Bold},                  // Folder
    {&E::text, true, &E::selection_tint, Bold},          // RowCursor
    {&E::text, true, &E::green_tint, None},              // DiffAdded
    {&E::text, true, &E::red_tint, None},                // DiffRemoved
    {&E::text, false, &E::base, None},                   // DiffContext
    {&E::text, true, &E::blue_tint, Bold},               // DiffHunkHeader
    {&E::text, true, &E::purple_tint, Bold},             // DiffFileHeader
    {&E::grey_faint, false, nullptr, None},              // Gutter
    {&E::base, true, &E::green, None},                   // IntralineAdded
    {&E::base, true, &E::red, None},                     // IntralineRemoved
    {&E::text, true, &E::yellow_tint, Underlined},       // Marked
    {nullptr, false, nullptr, Bold},                     // DiffCursor
}};
// Marked is the only underlined row, so a row lost anywhere before it shifts the table and fails
// this check.
static_assert(kEverforestRoles[static_cast<std::size_t>(StyleRole::Marked)].attributes == Underlined);

// A guard needs something to guard against.
consteval bool guards_have_backgrounds() {
  // Runs at compile time over the whole table, so a bad row is a build error rather than a fault
  // when that role is first drawn.
  for (const EverforestRole& r : kEverforestRoles) {
    // A guarded row has both pointers read without a null test below, and reading through a null
    // member pointer is undefined.
    if (r.guarded && (r.fg == nullptr || r.bg == nullptr)) return false;
  }
  return true;
}
static_assert(guards_have_backgrounds());

}  // namespace

RoleBase everforest_role_base(const EverforestColors& colors, StyleRole role) {
  const auto i = static_cast<std::size_t>(role);
  // An out-of-range role yields an empty base, as in the catppuccin lookup.
  if (i >= kEverforestRoles.size()) return RoleBase{};
  const EverforestRole& r = kEverforestRoles[i];
  // Both colours start empty and are filled only where the row names one.
  RoleBase base{std::nullopt, std::nullopt, r.attributes, no_color_attributes(role)};
  if (r.bg != nullptr) base.bg = colors.*r.bg;
  if (r.fg != nullptr) {
    // Text and base compete with black and white when the guard fails. In EverforestLightMedium,
    // TabActive wants base fdf6e3 on badge_green 93b259, a ratio of about 2.2. Text and white also
    // stay below 2.5, so black wins with about 8.8.
    base.fg = r.guarded ? ensure_contrast(colors.*r.fg, colors.*r.bg, colors.text, colors.base) : colors.*r.fg;
  }
  return base;
}

RoleBase builtin_role_base(ThemeId id, StyleRole role) {
  // The colour set is rebuilt on each call and lives only for this statement, which is enough
  // because RoleBase receives the colours themselves.
  if (const auto colors = everforest_colors(id)) return everforest_role_base(*colors, role);
  // Reached for every id without everforest colours, including one outside the enum, so there is
  // always a role table to answer.
  return catppuccin_role_base(role);
}

}  // namespace ovix::theme
