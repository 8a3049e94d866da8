#pragma once

// One normalised key of a key binding, and the compact notation that configuration files write
// key sequences in: plain characters, and bracketed keys such as <C-a>, <S-Tab>, <F12>, <lt>.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ovix::config {

// Which key, in the terminal layer's key order. The input side builds the same record from key
// events and may produce codes above Esc that no binding can name; two of them carry a sub-code
// in `number`.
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

// Bits of `KeyStroke::modifiers`.
enum class KeyModifier : std::uint8_t { Shift = 1, Control = 2, Alt = 4 };

constexpr std::uint8_t bit(KeyModifier m) { return static_cast<std::uint8_t>(m); }

struct KeyStroke {
  KeyCode code = KeyCode::Null;
  std::uint8_t number = 0;     // 1..24 for Function (a sub-code for Media, ModifierKey); else 0
  char32_t character = 0;      // for Char; else 0
  std::uint8_t modifiers = 0;  // KeyModifier bits

  // Same code and modifiers; the number only where the code carries one, the character only
  // for Char. Key lists compare with the vector's ==: equal length, equal key by key.
  friend bool operator==(const KeyStroke& a, const KeyStroke& b);
};

// Shorter than `whole` and equal to its first keys.
bool is_proper_prefix(const std::vector<KeyStroke>& prefix, const std::vector<KeyStroke>& whole);

// The keys of a sequence text; nothing when the text is not in the notation. The empty text
// gives an empty list (bindings refuse it).
std::optional<std::vector<KeyStroke>> parse_key_sequence(std::string_view text);

}  // namespace ovix::config
