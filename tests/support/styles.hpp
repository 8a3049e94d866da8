#pragma once

// Short forms for styles in toolkit tests.

#include "tui/style.hpp"

namespace ovix::test {

inline tui::Style fg(tui::Color c) {
  tui::Style s;
  s.fg = c;
  return s;
}

inline tui::Style bg(tui::Color c) {
  tui::Style s;
  s.bg = c;
  return s;
}

inline tui::Style adds(tui::Modifier m) {
  tui::Style s;
  s.add_modifier = m;
  return s;
}

}  // namespace ovix::test
