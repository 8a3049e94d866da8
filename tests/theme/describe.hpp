#pragma once

// Readable, one-to-one text forms of colours and styles, so table tests compare and print them as
// strings: "#cdd6f4", "ansi12", "idx189", "default"; a style as "fg=... bg=... +bold|reversed".

#include <string>

#include "tui/style.hpp"

namespace ovix::theme::test {

std::string describe(tui::Rgb c);
std::string describe(const tui::Color& c);
std::string describe(tui::Modifier m);
std::string describe(const tui::Style& s);

}  // namespace ovix::theme::test
