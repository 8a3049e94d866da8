/*
 * Turns the text of a key sequence into normalised keys, so that different spellings of one key
 * compare equal. parse_key_sequence walks the text from left to right: a '<' hands everything up
 * to the next '>' to bracketed_key, and other text is decoded one UTF-8 character at a time. Both
 * routes pass single characters through character_key, which folds ASCII capitals. One bad piece
 * rejects the whole text, never giving a partial list.
 */
#include "config/key_notation.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/utf8.hpp"

namespace ovix::config {

using platform::decode_utf8;
using tui::Key;
using tui::KeyCode;
using tui::KeyModifiers;

// The size test comes first because std::equal reads as many keys from `whole` as `prefix` has.
// Equal lists give false; an empty prefix of a non-empty list gives true.
bool is_proper_prefix(const std::vector<Key>& prefix, const std::vector<Key>& whole) {
  return prefix.size() < whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

namespace {

// Only the bytes A to Z change, so multi-byte UTF-8 characters pass through intact and the locale
// has no effect.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A character key; an ASCII capital stands for its small letter with Shift.
Key character_key(char32_t c, KeyModifiers modifiers) {
  if (c >= U'A' && c <= U'Z') return tui::char_key(c - U'A' + U'a', modifiers | KeyModifiers::Shift);
  return tui::char_key(c, modifiers);
}

struct NamedKey {
  std::string_view name;
  KeyCode code;
  char32_t character;
};

// Names are stored in lower case because they are compared with lowered text. "lt" gives a way to
// write '<', which on its own opens a bracket.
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
  // The size test guarantees at least one character after the 'f', so front() below is valid.
  if (lowered.size() < 2 || lowered.front() != 'f') return std::nullopt;
  auto digits = lowered.substr(1);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // For all zeros the search gives npos, which min cuts to the length, leaving nothing and so a
  // refusal. "f007" becomes "7", and the two-digit limit keeps stoi within range.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  const int value = std::stoi(std::string(digits));
  if (value < 1 || value > 24) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The inside of <...>: modifier names and a key name, separated by '-'.
std::optional<Key> bracketed_key(std::string_view inside) {
  KeyModifiers modifiers = KeyModifiers::None;
  std::size_t start = 0;
  // Each dash ends one modifier name. For "C-S-a" the first pass reads "c" and moves start to 2,
  // the second reads "s" and moves it to 4, and "a" is left as the key name.
  for (auto dash = inside.find('-'); dash != std::string_view::npos; dash = inside.find('-', start)) {
    const auto name = ascii_lower(inside.substr(start, dash - start));
    KeyModifiers modifier = KeyModifiers::None;
    if (name == "s" || name == "shift") modifier = KeyModifiers::Shift;
    if (name == "c" || name == "ctrl") modifier = KeyModifiers::Control;
    if (name == "a" || name == "alt") modifier = KeyModifiers::Alt;
    // An unknown, empty or repeated modifier is refused, so "C-ctrl-a" fails. A dash always ends a
    // modifier, so "C--" fails on the empty name between its two dashes.
    if (modifier == KeyModifiers::None || has(modifiers, modifier)) return std::nullopt;
    modifiers |= modifier;
    start = dash + 1;
  }
  const auto name = inside.substr(start);
  if (name.empty()) return std::nullopt;
  const auto lowered = ascii_lower(name);

  for (const auto& named : kNamedKeys) {
    if (named.name != lowered) continue;
    // Shift is dropped from BackTab because the code already implies it; <S-Tab>, <BackTab> and
    // <S-BackTab> thus give the same key.
    if (named.code == KeyCode::BackTab || (named.code == KeyCode::Tab && has(modifiers, KeyModifiers::Shift))) {
      return tui::key(KeyCode::BackTab, without(modifiers, KeyModifiers::Shift));
    }
    return Key{named.code, 0, named.character, modifiers};
  }

  std::size_t pos = 0;
  // The name is decoded as written, not lowered, so that <A> keeps its capital and becomes a with
  // Shift. The position test accepts exactly one character; "F5" fails it and goes on to
  // function_number.
  const auto single = decode_utf8(name, pos);
  if (single && pos == name.size()) return character_key(*single, modifiers);

  if (const auto number = function_number(lowered)) return tui::function_key(*number, modifiers);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Key>> parse_key_sequence(std::string_view text) {
  std::vector<Key> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      // The nearest '>' closes the bracket, so "<>" has an empty inside and is refused. Outside a
      // bracket '>' is a plain character.
      const auto close = text.find('>', pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      auto key = bracketed_key(text.substr(pos + 1, close - pos - 1));
      if (!key) return std::nullopt;
      keys.push_back(*key);
      pos = close + 1;
      continue;
    }
    const auto c = decode_utf8(text, pos);
    if (!c) return std::nullopt;
    keys.push_back(character_key(*c, KeyModifiers::None));
  }
  return keys;
}

}  // namespace ovix::config
