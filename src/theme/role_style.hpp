#pragma once

#include "theme/style_role.hpp"
#include "theme/theme.hpp"
#include "tui/style.hpp"

namespace ovix::theme {

// The terminal style of `role` in `theme`, fitted to the theme's colour depth. Pure and
// allocation-free; guards are evaluated afresh on every call.
tui::Style role_style(const Theme& theme, StyleRole role);

}  // namespace ovix::theme
