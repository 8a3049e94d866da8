/*
 * Parses the key notation into KeyStroke records and defines when two records are equal.
 * parse_key_sequence splits the text into bracketed keys and single characters, bracketed_key
 * resolves modifiers and names, and char_key folds ASCII capitals into Shift plus the small
 * letter. Modifiers travel as a bit mask from the bracket parser into the finished record. Since
 * the records leave the parser normalised, list comparison and is_proper_prefix need no further
 * folding.
 */
#include "config/key_stroke.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/utf8.hpp"

namespace ovix::config {

using platform::append_utf8;
using platform::decode_utf8;
using platform::lossy_utf8;

// Code and modifiers must match first; the switch then compares just the field that the code gives
// meaning to. Two Esc records are equal even if their number or character fields differ.
bool operator==(const KeyStroke& a, const KeyStroke& b) {
  if (a.code != b.code || a.modifiers != b.modifiers) return false;
  switch (a.code) {
    case KeyCode::Function:
    case KeyCode::Media:
    case KeyCode::ModifierKey: return a.number == b.number;
    case KeyCode::Char: return a.character == b.character;
    default: return true;
  }
}

// Keys are compared with the operator above, so fields that a code does not use cannot hide a
// prefix. The size test also keeps std::equal inside `whole`.
bool is_proper_prefix(const std::vector<KeyStroke>& prefix, const std::vector<KeyStroke>& whole) {
  return prefix.size() < whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

namespace {

constexpr std::uint8_t kShift = bit(KeyModifier::Shift);

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A character key; an ASCII capital stands for its small letter with Shift.
KeyStroke char_key(char32_t c, std::uint8_t modifiers) {
  // The cast is needed because | on two bytes yields an int, which brace initialisation would not
  // narrow. 'A' with Control (2) becomes 'a' with modifiers 3.
  if (c >= U'A' && c <= U'Z') return KeyStroke{KeyCode::Char, 0, c - U'A' + U'a', static_cast<std::uint8_t>(modifiers | kShift)};
  return KeyStroke{KeyCode::Char, 0, c, modifiers};
}

// `character` is non-zero only in rows whose code is Char; the other rows put 0 into the record.
struct NamedKey {
  std::string_view name;
  KeyCode code;
  char32_t character;
};

// The search takes the first equal name, and lookups use lowered text, so a new row must be in
// lower case and not repeat a name.
constexpr std::array<NamedKey, 21> kNamedKeys{{
    {"bs", KeyCode::Backspace, 0},   {"backspace", KeyCode::Backspace, 0},
    {"cr", KeyCode::Enter, 0},       {"enter", KeyCode::Enter, 0},
    {"return", KeyCode::Enter, 0},   {"left", KeyCode::Left, 0},
    {"right", KeyCode::Right, 0},    {"up", KeyCode::Up, 0},
    {"down", KeyCode::Down, 0},      {"home", KeyCode::Home, 0},
    {"end", KeyCode::End, 0},        {"pageup", KeyCode::PageUp, 0},
    {"pagedown", KeyCode::PageDown, 0}, {"tab", KeyCode::Tab, 0},
    {"backtab", KeyCode::BackTab, 0}, {"del", KeyCode::Delete, 0},
    {"delete", KeyCode::Delete, 0},  {"esc", KeyCode::Esc, 0},
    {"escape", KeyCode::Esc, 0},     {"space", KeyCode::Char, U' '},
    {"lt", KeyCode::Char, U'<'},
}};

// "f" then 1..24 in decimal, with an optional plus sign and any number of leading zeros.
std::optional<std::uint8_t> function_number(std::string_view lowered) {
  if (lowered.size() < 2 || lowered.front() != 'f') return std::nullopt;
  auto digits = lowered.substr(1);
  // One plus sign is skipped, so "f+5" is 5. A second sign, or "f+" alone, is refused by the digit
  // test that follows.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  // Leading zeros are gone by now, so an empty rest means the number was zero, and more than two
  // digits means it is above 24.
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  const int value = std::stoi(std::string(digits));
  if (value < 1 || value > 24) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The inside of <...>: modifier names and a key name, separated by '-'.
std::optional<KeyStroke> bracketed_key(std::string_view inside) {
  // Collects modifier bits: for "C-A-x" it goes from 0 to 2 and then to 6, leaving "x" as the key
  // name.
  std::uint8_t modifiers = 0;
  std::size_t start = 0;
  for (auto dash = inside.find('-'); dash != std::string_view::npos; dash = inside.find('-', start)) {
    const auto name = ascii_lower(inside.substr(start, dash - start));
    std::uint8_t modifier = 0;
    if (name == "s" || name == "shift") modifier = bit(KeyModifier::Shift);
    if (name == "c" || name == "ctrl") modifier = bit(KeyModifier::Control);
    if (name == "a" || name == "alt") modifier = bit(KeyModifier::Alt);
    // Zero means the name matched no modifier. The mask test refuses a modifier given twice, under
    // either of its names.
    if (modifier == 0 || (modifiers & modifier) != 0) return std::nullopt;
    modifiers |= modifier;
    start = dash + 1;
  }
  const auto name = inside.substr(start);
  if (name.empty()) return std::nullopt;
  const auto lowered = ascii_lower(name);

  for (const auto& named : kNamedKeys) {
    if (named.name != lowered) continue;
    // Shift+Tab and BackTab share one form without the Shift bit. <C-S-Tab> arrives with modifiers
    // 3 and leaves as BackTab with 2, so only Control remains.
    if (named.code == KeyCode::BackTab || (named.code == KeyCode::Tab && (modifiers & kShift) != 0)) {
      return KeyStroke{KeyCode::BackTab, 0, 0, static_cast<std::uint8_t>(modifiers & ~kShift)};
    }
    return KeyStroke{named.code, 0, named.character, modifiers};
  }

  std::size_t pos = 0;
  const auto single = decode_utf8(name, pos);
  // A single character is tried before a function key, so <f> is the letter; function_number needs
  // at least two characters, so the two never compete.
  if (single && pos == name.size()) return char_key(*single, modifiers);

  if (const auto number = function_number(lowered)) return KeyStroke{KeyCode::Function, *number, 0, modifiers};
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<KeyStroke>> parse_key_sequence(std::string_view text) {
  std::vector<KeyStroke> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      // A '<' without a later '>' rejects the whole text; a literal '<' has to be written as <lt>.
      const auto close = text.find('>', pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      auto key = bracketed_key(text.substr(pos + 1, close - pos - 1));
      if (!key) return std::nullopt;
      keys.push_back(*key);
      pos = close + 1;
      continue;
    }
    // Decoding must move `pos` past the character, since nothing else advances it on this path.
    const auto c = decode_utf8(text, pos);
    if (!c) return std::nullopt;
    keys.push_back(char_key(*c, 0));
  }
  return keys;
}

}  // namespace ovix::config
