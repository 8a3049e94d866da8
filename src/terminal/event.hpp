#pragma once

// What the terminal input delivers: keys, mouse events, resizes, focus changes and pastes.

#include <cstdint>
#include <string>
#include <variant>

#include "config/key_stroke.hpp"

namespace ovix::terminal {

// Keys are reported with the key-binding notation's own codes, so a decoded key and a bound key
// compare directly; the decoder never produces the media and modifier-key codes.
using KeyCode = config::KeyCode;

// A bit set.
enum class KeyModifiers : uint8_t { None = 0, Shift = 1, Control = 2, Alt = 4 };

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
  return static_cast<KeyModifiers>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) {
  return static_cast<KeyModifiers>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr KeyModifiers& operator|=(KeyModifiers& a, KeyModifiers b) { return a = a | b; }
constexpr bool has(KeyModifiers set, KeyModifiers m) { return (set & m) != KeyModifiers::None; }

static_assert(static_cast<uint8_t>(KeyModifiers::Shift) == static_cast<uint8_t>(config::KeyModifier::Shift) &&
                  static_cast<uint8_t>(KeyModifiers::Control) == static_cast<uint8_t>(config::KeyModifier::Control) &&
                  static_cast<uint8_t>(KeyModifiers::Alt) == static_cast<uint8_t>(config::KeyModifier::Alt),
              "decoded modifiers use the key-binding bits");

enum class KeyEventKind : uint8_t { Press, Repeat, Release };

struct KeyEvent {
  KeyCode code = KeyCode::Null;
  uint8_t number = 0;      // 1..12 for Function, else 0
  char32_t character = 0;  // for Char, else 0
  KeyModifiers modifiers = KeyModifiers::None;
  KeyEventKind kind = KeyEventKind::Press;
  friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseButton : uint8_t { Left, Right, Middle };

enum class MouseEventKind : uint8_t { Down, Up, Drag, Moved, ScrollDown, ScrollUp, ScrollLeft, ScrollRight };

struct MouseEvent {
  MouseEventKind kind = MouseEventKind::Moved;
  MouseButton button = MouseButton::Left;  // for Down, Up and Drag
  uint16_t column = 0;                     // 0-based
  uint16_t row = 0;                        // 0-based
  KeyModifiers modifiers = KeyModifiers::None;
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

using Event = std::variant<KeyEvent, MouseEvent, ResizeEvent, FocusGained, FocusLost, PasteEvent>;

constexpr KeyEvent key(KeyCode code, KeyModifiers modifiers = KeyModifiers::None) {
  return KeyEvent{code, 0, 0, modifiers, KeyEventKind::Press};
}
constexpr KeyEvent char_key(char32_t c, KeyModifiers modifiers = KeyModifiers::None) {
  return KeyEvent{KeyCode::Char, 0, c, modifiers, KeyEventKind::Press};
}
constexpr KeyEvent function_key(uint8_t n, KeyModifiers modifiers = KeyModifiers::None) {
  return KeyEvent{KeyCode::Function, n, 0, modifiers, KeyEventKind::Press};
}

// Descriptions, one line each, e.g. "key Ctrl+h", "mouse down left 9,4 Shift", "resize 100x30",
// "paste \"Dy\"". They are also the field values of the input log events.
std::string describe(KeyModifiers modifiers);  // "Ctrl+Alt+Shift", "" for none
std::string describe(MouseEventKind kind);     // "down", "scroll-up", ...
std::string describe(const KeyEvent& event);
std::string describe(const MouseEvent& event);
std::string describe(const Event& event);

}  // namespace ovix::terminal
