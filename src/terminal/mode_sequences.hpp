#pragma once

// The private-mode sequences that take the terminal and give it back.

#include <string_view>

namespace ovix::terminal {

// Bracketed paste rides on the alternate screen: a paste then arrives as one event, not as keys
// that would run commands; it is switched off before the alternate screen is left.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h\x1b[?2004h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?2004l\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// Button, drag and any-motion reporting in the SGR encoding; undone in reverse.
inline constexpr std::string_view kEnableMouseCapture = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
inline constexpr std::string_view kDisableMouseCapture = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

}  // namespace ovix::terminal
