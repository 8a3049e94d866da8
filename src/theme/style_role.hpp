#pragma once

// The named roles every piece of drawn text, fill and border asks the theme for, and the colours
// of a role before they are fitted to the colour depth.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tui/style.hpp"

namespace ovix::theme {

enum class StyleRole : uint8_t {
  Screen,            // 0 fill of the whole frame
  Backdrop,          // 1 behind dialogs and the palette
  Text,              // 2
  Muted,             // 3 secondary text, tree guides, scrollbar track
  Border,            // 4 unfocused pane or field
  FocusBorder,       // 5 focused pane or field, overlay titles
  Panel,             // 6 pane bodies
  ListCursor,        // 7
  Tab,               // 8 inactive route tab
  TabActive,         // 9 active route tab, stash marker
  KeyBadge,          // 10 header badges
  HintKey,           // 11
  HintKeyFill,       // 12
  HintLabel,         // 13
  HintFill,          // 14
  SolidFill,         // 15 only ulmar's scrollbar-track shapes
  ScrollThumb,       // 16
  StatusBar,         // 17
  ModeNormal,        // 18
  ModeInsert,        // 19
  Heading,           // 20
  Success,           // 21
  Warning,           // 22
  Error,             // 23
  Info,              // 24
  Graph,             // 25
  Hash,              // 26
  Subject,           // 27
  Refs,              // 28
  Secondary,         // 29
  Folder,            // 30
  RowCursor,         // 31 History cursor row
  DiffAdded,         // 32
  DiffRemoved,       // 33
  DiffContext,       // 34
  DiffHunkHeader,    // 35
  DiffFileHeader,    // 36
  Gutter,            // 37
  IntralineAdded,    // 38
  IntralineRemoved,  // 39
  Marked,            // 40
  DiffCursor,        // 41
};
inline constexpr std::size_t kStyleRoleCount = 42;
static_assert(static_cast<std::size_t>(StyleRole::DiffCursor) + 1 == kStyleRoleCount);

// The attributes that stand in for colour when there is none; the same in every theme.
tui::Modifier no_color_attributes(StyleRole role);

// A role's colours before they are fitted to the colour depth.
struct RoleBase {
  std::optional<tui::Rgb> fg;
  std::optional<tui::Rgb> bg;
  tui::Modifier attributes = tui::Modifier::None;           // when colours are drawn
  tui::Modifier no_color_attributes = tui::Modifier::None;  // at NoColor
  friend constexpr bool operator==(const RoleBase&, const RoleBase&) = default;
};

}  // namespace ovix::theme
