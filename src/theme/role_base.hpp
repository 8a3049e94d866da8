#pragma once

// Where a role's colours come from in each theme, before depth fitting. The sibling terminal's
// shapes read these directly, so they stay separate from `role_style`.

#include "theme/everforest.hpp"
#include "theme/style_role.hpp"
#include "theme/theme.hpp"

namespace ovix::theme {

// The everforest formulas for ids 0..5; the catppuccin-mocha table for every other id, the
// `terminal` id included.
RoleBase builtin_role_base(ThemeId id, StyleRole role);

// The everforest formulas over one variant's named colours; text guards fall back to `text`,
// `base`, black or white.
RoleBase everforest_role_base(const EverforestColors& colors, StyleRole role);

// The fixed catppuccin-mocha table.
RoleBase catppuccin_role_base(StyleRole role);

// The formulas over the `terminal` theme's palette slots.
RoleBase palette_role_base(StyleRole role, const Palette& palette);

}  // namespace ovix::theme
