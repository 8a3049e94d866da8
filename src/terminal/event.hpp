#pragma once

// What the terminal input delivers: keys, mouse events, resizes, focus changes and pastes. A key is
// the toolkit's key record, the one key bindings are made of.

#include <cstdint>
#include <string>
#include <variant>

#include "tui/key.hpp"

namespace ovix::terminal {

enum class MouseButton : uint8_t { Left, Right, Middle };

enum class MouseEventKind : uint8_t { Down, Up, Drag, Moved, ScrollDown, ScrollUp, ScrollLeft, ScrollRight };

struct MouseEvent {
  MouseEventKind kind = MouseEventKind::Moved;
  MouseButton button = MouseButton::Left;  // for Down, Up and Drag
  uint16_t column = 0;                     // 0-based
  uint16_t row = 0;                        // 0-based
  tui::KeyModifiers modifiers = tui::KeyModifiers::None;
  friend constexpr bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct ResizeEvent {
  uint16_t width = 0;
  uint16_t height = 0;
  friend constexpr bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

struct FocusGained {
  friend constexpr bool operator==(const FocusGained&, const FocusGained&) = default;
};
struct FocusLost {
  friend constexpr bool operator==(const FocusLost&, const FocusLost&) = default;
};

// A bracketed paste, whole; the bytes as the terminal sent them.
struct PasteEvent {
  std::string text;
  friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

// Someone asked this process to stop (SIGTSTP from outside, as from a shell's job control).
struct StopRequested {
  friend constexpr bool operator==(const StopRequested&, const StopRequested&) = default;
};

using Event = std::variant<tui::Key, MouseEvent, ResizeEvent, FocusGained, FocusLost, PasteEvent, StopRequested>;

// Descriptions, one line each, e.g. "key Ctrl+h", "mouse down left 9,4 Shift", "resize 100x30",
// "paste \"Dy\"", "stop requested". They are also the field values of the input log events.
std::string describe(tui::KeyModifiers modifiers);  // "Ctrl+Alt+Shift", "" for none
std::string describe(MouseEventKind kind);          // "down", "scroll-up", ...
std::string describe(MouseButton button);           // "left", "right", "middle"
std::string describe(const tui::Key& event);
std::string describe(const MouseEvent& event);
std::string describe(const Event& event);

}  // namespace ovix::terminal
