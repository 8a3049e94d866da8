// Key sequences in the configuration's notation (`<C-a>`, `<S-Tab>`, `gg`, `<lt>`), and the
// merge of a keymap table made of them.
//
// Checks: parsed keys are normal (no capital letter without Shift, no Shift+Tab, function keys
// 1 to 24, characters are scalar values); each key written back in the bracketed form parses to
// itself; a merged keymap is sorted and holds neither two equal key lists nor a prefix of another.

#include <string>
#include <string_view>

#include "config/key_binding.hpp"
#include "config/key_notation.hpp"
#include "config/keymap_action.hpp"
#include "platform/utf8.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::config;
using ovix::tui::Key;
using ovix::tui::KeyCode;
using ovix::tui::KeyModifiers;
using ovix::tui::has;

std::string_view key_name(KeyCode code) {
  switch (code) {
    case KeyCode::Backspace: return "BS";
    case KeyCode::Enter: return "CR";
    case KeyCode::Left: return "Left";
    case KeyCode::Right: return "Right";
    case KeyCode::Up: return "Up";
    case KeyCode::Down: return "Down";
    case KeyCode::Home: return "Home";
    case KeyCode::End: return "End";
    case KeyCode::PageUp: return "PageUp";
    case KeyCode::PageDown: return "PageDown";
    case KeyCode::Tab: return "Tab";
    case KeyCode::BackTab: return "BackTab";
    case KeyCode::Delete: return "Del";
    case KeyCode::Esc: return "Esc";
    default: return {};
  }
}

// The bracketed form of one key, e.g. <C-A-x>, <S-F3>, <lt>.
std::string bracketed(const Key& key) {
  std::string out = "<";
  if (has(key.modifiers, KeyModifiers::Shift)) out += "S-";
  if (has(key.modifiers, KeyModifiers::Control)) out += "C-";
  if (has(key.modifiers, KeyModifiers::Alt)) out += "A-";
  if (key.code == KeyCode::Function) {
    out += "F" + std::to_string(key.number);
  } else if (key.code == KeyCode::Char) {
    if (key.character == U'<') out += "lt";
    else ovix::platform::append_utf8(out, key.character);
  } else {
    out += key_name(key.code);
  }
  return out + ">";
}

void check_keys(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    OVIX_FUZZ_CHECK(static_cast<unsigned>(key.modifiers) <= 7);
    OVIX_FUZZ_CHECK(key.code != KeyCode::Null && key.code != KeyCode::Insert && key.code != KeyCode::Media &&
                    key.code != KeyCode::ModifierKey);
    if (key.code == KeyCode::Function) OVIX_FUZZ_CHECK(key.number >= 1 && key.number <= 24);
    if (key.code == KeyCode::BackTab) OVIX_FUZZ_CHECK(!(has(key.modifiers, KeyModifiers::Shift)));
    if (key.code == KeyCode::Char) {
      const char32_t c = key.character;
      OVIX_FUZZ_CHECK(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) && !(c >= U'A' && c <= U'Z'));
      // '>' and '-' have no bracketed form: <>> reads as "<>" then '>', and <-> is refused.
      if (c == U'>' || c == U'-') continue;
    }
    const auto again = parse_key_sequence(bracketed(key));
    OVIX_FUZZ_CHECK(again && again->size() == 1 && again->front() == key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ovix::fuzz::as_text(data, size);
  if (const auto keys = parse_key_sequence(text)) check_keys(*keys);

  // The same bytes as a keymap table: lines of "sequence=action".
  RawKeymap table;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = line.rfind('=');
    if (equals == std::string_view::npos) continue;
    table.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  const auto merged = apply_keymap({}, table);
  if (!merged) {
    OVIX_FUZZ_CHECK(!merged.error().empty());
    return 0;
  }
  OVIX_FUZZ_CHECK(merged->size() == table.size());
  for (std::size_t i = 0; i < merged->size(); ++i) {
    const KeyBinding& binding = (*merged)[i];
    OVIX_FUZZ_CHECK(!binding.keys.empty() && binding.keys.size() <= kMaxSequenceKeys);
    OVIX_FUZZ_CHECK(parse_key_sequence(binding.sequence) == binding.keys);
    if (i > 0) OVIX_FUZZ_CHECK((*merged)[i - 1].sequence <= binding.sequence);
    for (std::size_t j = i + 1; j < merged->size(); ++j) {
      const auto& other = (*merged)[j].keys;
      OVIX_FUZZ_CHECK(other != binding.keys && !is_proper_prefix(other, binding.keys) &&
                      !is_proper_prefix(binding.keys, other));
    }
  }
  return 0;
}
