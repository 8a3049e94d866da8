#pragma once

// The text the status row shows while the pointer rests over something on screen: what a click
// there does and, where there is one, the key that does the same.

#include <string>

#include "ui/hit_map.hpp"

namespace ovix::input {

// The hint of one hit target; every kind has one ("Modal surface" over a dialog's area).
std::string hover_hint(const ui::HitTarget& target);

}  // namespace ovix::input
