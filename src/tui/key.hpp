#pragma once

// One key: what the terminal input decodes and what a key binding names. A pressed key and a
// bound key are the same record and compare with ==.

#include <cstdint>

namespace ovix::tui {

// Which key. Bindings name the codes up to Esc; the input may also produce the two above it,
// which carry a sub-code in `Key::number`.
enum class KeyCode : std::uint8_t {
  Backspace = 0,
  Enter = 1,
  Left = 2,
  Right = 3,
  Up = 4,
  Down = 5,
  Home = 6,
  End = 7,
  PageUp = 8,
  PageDown = 9,
  Tab = 10,
  BackTab = 11,
  Delete = 12,
  Insert = 13,
  Function = 14,
  Char = 15,
  Null = 16,
  Esc = 17,
  Media = 25,
  ModifierKey = 26,
};

// A bit set.
enum class KeyModifiers : std::uint8_t { None = 0, Shift = 1, Control = 2, Alt = 4 };

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
  return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) {
  return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr KeyModifiers& operator|=(KeyModifiers& a, KeyModifiers b) { return a = a | b; }
constexpr bool has(KeyModifiers set, KeyModifiers m) { return (set & m) != KeyModifiers::None; }
constexpr KeyModifiers without(KeyModifiers set, KeyModifiers m) {
  return static_cast<KeyModifiers>(static_cast<std::uint8_t>(set) & ~static_cast<std::uint8_t>(m));
}

enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct Key {
  KeyCode code = KeyCode::Null;
  std::uint8_t number = 0;  // 1..24 for Function (a sub-code for Media and ModifierKey); else 0
  char32_t character = 0;   // for Char; else 0
  KeyModifiers modifiers = KeyModifiers::None;
  KeyKind kind = KeyKind::Press;  // a binding names a press

  // Whether both name the same key: the number counts only where the code carries one, the
  // character only for Char. Terminals report a capital letter with Shift and BackTab with
  // Shift, bindings write the small letter with Shift and BackTab alone; both forms are equal.
  friend bool operator==(const Key& a, const Key& b);
};

constexpr Key key(KeyCode code, KeyModifiers modifiers = KeyModifiers::None) {
  return Key{code, 0, 0, modifiers, KeyKind::Press};
}
constexpr Key char_key(char32_t c, KeyModifiers modifiers = KeyModifiers::None) {
  return Key{KeyCode::Char, 0, c, modifiers, KeyKind::Press};
}
constexpr Key function_key(std::uint8_t n, KeyModifiers modifiers = KeyModifiers::None) {
  return Key{KeyCode::Function, n, 0, modifiers, KeyKind::Press};
}

}  // namespace ovix::tui
