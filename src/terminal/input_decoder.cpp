#include "terminal/input_decoder.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/utf8.hpp"

namespace ovix::terminal {

namespace {

using tui::char_key;
using tui::function_key;
using tui::key;
using tui::KeyCode;
using tui::KeyModifiers;

constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr uint32_t kNumberCap = 1u << 20;  // parameters are counted no further

// One step of decoding. `consumed` 0 means: incomplete, wait for more bytes.
struct Parsed {
  size_t consumed = 0;
  std::optional<Event> event;
  bool begins_paste = false;
};

Parsed dropped(size_t n) { return Parsed{n, std::nullopt, false}; }
Parsed emitted(size_t n, Event e) { return Parsed{n, std::move(e), false}; }
constexpr Parsed kIncomplete{};

uint8_t byte_at(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

Event control_or_ascii(uint8_t b) {
  using M = KeyModifiers;
  switch (b) {
    case 0x00: return char_key(U' ', M::Control);
    case 0x09: return key(KeyCode::Tab);
    case 0x0D: return key(KeyCode::Enter);
    case 0x7F: return key(KeyCode::Backspace);
    default: break;
  }
  // 0x08 and 0x0A are Ctrl+h and Ctrl+j here, as terminals send them for those keys.
  if (b >= 0x01 && b <= 0x1A) return char_key(static_cast<char32_t>('a' + b - 1), M::Control);
  if (b >= 0x1C && b <= 0x1F) return char_key(static_cast<char32_t>('4' + b - 0x1C), M::Control);
  if (b >= 'A' && b <= 'Z') return char_key(b, M::Shift);
  return char_key(b);
}

// A character: ASCII, a control key or one UTF-8 encoded scalar value.
Parsed parse_plain(std::string_view s) {
  uint8_t b = byte_at(s, 0);
  if (b < 0x80) return emitted(1, control_or_ascii(b));
  const platform::Utf8Prefix c = platform::decode_utf8_prefix(s);
  switch (c.status) {
    case platform::Utf8Prefix::Status::Valid: return emitted(c.length, char_key(c.value));
    case platform::Utf8Prefix::Status::Incomplete: return kIncomplete;
    case platform::Utf8Prefix::Status::Invalid: break;
  }
  return dropped(c.length);
}

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); Meta is not kept.
KeyModifiers modifiers_from_parameter(uint32_t m) {
  KeyModifiers mods = KeyModifiers::None;
  if (m < 2) return mods;
  uint32_t bits = m - 1;
  if (bits & 1) mods |= KeyModifiers::Shift;
  if (bits & 2) mods |= KeyModifiers::Alt;
  if (bits & 4) mods |= KeyModifiers::Control;
  return mods;
}

// Numeric parameters separated by ';' (an empty one is 0); nothing when anything else appears.
std::optional<std::vector<uint32_t>> parse_numbers(std::string_view p) {
  std::vector<uint32_t> out;
  if (p.empty()) return out;
  uint32_t current = 0;
  for (char c : p) {
    if (c == ';') {
      out.push_back(current);
      current = 0;
    } else if (c >= '0' && c <= '9') {
      current = std::min(current * 10 + static_cast<uint32_t>(c - '0'), kNumberCap);
    } else {
      return std::nullopt;
    }
  }
  out.push_back(current);
  return out;
}

uint16_t zero_based(uint32_t one_based) {
  if (one_based == 0) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(one_based - 1, 65535));
}

// A mouse report's button byte: low bits the button (3: none), 4 Shift, 8 Alt, 16 Ctrl,
// 32 motion, 64 wheel; 128 and up are the extra buttons, which nothing uses.
std::optional<MouseEvent> mouse_from(uint32_t cb, bool release, uint32_t x, uint32_t y) {
  if (cb >= 128) return std::nullopt;
  MouseEvent m;
  m.column = zero_based(x);
  m.row = zero_based(y);
  if (cb & 4) m.modifiers |= KeyModifiers::Shift;
  if (cb & 8) m.modifiers |= KeyModifiers::Alt;
  if (cb & 16) m.modifiers |= KeyModifiers::Control;
  uint32_t low = cb & 3;
  constexpr MouseButton kButtons[3] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right};
  constexpr MouseEventKind kWheel[4] = {MouseEventKind::ScrollUp, MouseEventKind::ScrollDown,
                                        MouseEventKind::ScrollLeft, MouseEventKind::ScrollRight};
  if (cb & 64) {
    m.kind = kWheel[low];
  } else if (cb & 32) {
    m.kind = low == 3 ? MouseEventKind::Moved : MouseEventKind::Drag;
    if (low != 3) m.button = kButtons[low];
  } else if (release) {
    m.kind = MouseEventKind::Up;
    m.button = low == 3 ? MouseButton::Left : kButtons[low];  // the legacy form does not say which
  } else if (low == 3) {
    return std::nullopt;
  } else {
    m.kind = MouseEventKind::Down;
    m.button = kButtons[low];
  }
  return m;
}

Parsed parse_sgr_mouse(std::string_view params, char final, size_t consumed) {
  auto numbers = parse_numbers(params.substr(1));
  if (!numbers || numbers->size() != 3) return dropped(consumed);
  auto m = mouse_from((*numbers)[0], final == 'm', (*numbers)[1], (*numbers)[2]);
  if (!m) return dropped(consumed);
  return emitted(consumed, *m);
}

// ESC [ M followed by three bytes, each 32 above its value: what a terminal without the SGR
// encoding sends. Decoded so that its bytes never turn into keys.
Parsed parse_legacy_mouse(std::string_view s) {
  if (s.size() < 6) return kIncomplete;
  uint8_t cb = byte_at(s, 3);
  uint8_t x = byte_at(s, 4);
  uint8_t y = byte_at(s, 5);
  if (cb < 32 || x < 32 || y < 32) return dropped(6);
  uint32_t button = cb - 32u;
  bool release = (button & 3) == 3 && (button & (32 | 64)) == 0;
  auto m = mouse_from(button, release, x - 32u, y - 32u);
  if (!m) return dropped(6);
  return emitted(6, *m);
}

std::optional<tui::Key> tilde_key(uint32_t n, KeyModifiers mods) {
  switch (n) {
    case 1:
    case 7: return key(KeyCode::Home, mods);
    case 2: return key(KeyCode::Insert, mods);
    case 3: return key(KeyCode::Delete, mods);
    case 4:
    case 8: return key(KeyCode::End, mods);
    case 5: return key(KeyCode::PageUp, mods);
    case 6: return key(KeyCode::PageDown, mods);
    case 23: return function_key(11, mods);
    case 24: return function_key(12, mods);
    default: break;
  }
  if (n >= 11 && n <= 15) return function_key(static_cast<uint8_t>(n - 10), mods);
  if (n >= 17 && n <= 21) return function_key(static_cast<uint8_t>(n - 11), mods);
  return std::nullopt;
}

// A key named by its code, as `CSI code;mod u` and xterm's `CSI 27;mod;code ~` name it: the two
// forms some terminals send unasked for combinations the legacy bytes cannot tell apart
// (Ctrl+Enter, Ctrl+Shift+h). A letter held with Ctrl comes lower-case with Shift among the
// modifiers, one without Ctrl as the legacy bytes give it (a capital with Shift); other characters
// carry no Shift, as in the legacy bytes, so a binding for `?` matches either way.
std::optional<tui::Key> coded_key(uint32_t code, KeyModifiers mods) {
  switch (code) {
    case 8:
    case 127: return key(KeyCode::Backspace, mods);
    case 9:
      return has(mods, KeyModifiers::Shift) ? key(KeyCode::BackTab, mods) : key(KeyCode::Tab, mods);
    case 13: return key(KeyCode::Enter, mods);
    case 27: return key(KeyCode::Esc, mods);
    default: break;
  }
  // Controls, and the private-use block where some terminals number keys without a character.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xE000 && code <= 0xF8FF)) return std::nullopt;
  if (code >= kNumberCap || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;  // cut off, or no scalar
  const bool upper = code >= 'A' && code <= 'Z';
  if (upper || (code >= 'a' && code <= 'z')) {
    const char32_t lower = upper ? static_cast<char32_t>(code - 'A' + 'a') : static_cast<char32_t>(code);
    const bool shifted = upper || has(mods, KeyModifiers::Shift);
    if (!shifted) return char_key(lower, mods);
    if (has(mods, KeyModifiers::Control)) return char_key(lower, mods | KeyModifiers::Shift);
    return char_key(lower - U'a' + U'A', mods | KeyModifiers::Shift);
  }
  return char_key(static_cast<char32_t>(code), without(mods, KeyModifiers::Shift));
}

// The final letter of a CSI or SS3 key.
std::optional<tui::Key> letter_key(char final, KeyModifiers mods) {
  switch (final) {
    case 'A': return key(KeyCode::Up, mods);
    case 'B': return key(KeyCode::Down, mods);
    case 'C': return key(KeyCode::Right, mods);
    case 'D': return key(KeyCode::Left, mods);
    case 'H': return key(KeyCode::Home, mods);
    case 'F': return key(KeyCode::End, mods);
    case 'P': return function_key(1, mods);
    case 'Q': return function_key(2, mods);
    case 'R': return function_key(3, mods);
    case 'S': return function_key(4, mods);
    default: return std::nullopt;
  }
}

// ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console. Its letter must never become a key.
Parsed parse_console_function_key(std::string_view s) {
  if (s.size() < 4) return kIncomplete;
  uint8_t fb = byte_at(s, 3);
  if (fb < 0x40 || fb > 0x7E) return dropped(3);  // broken off; the offending byte is read anew
  if (fb >= 'A' && fb <= 'E') return emitted(4, function_key(static_cast<uint8_t>(fb - 'A' + 1)));
  return dropped(4);
}

Parsed parse_csi(std::string_view s) {
  if (s.size() < 3) return kIncomplete;
  if (s[2] == 'M') return parse_legacy_mouse(s);
  if (s[2] == '[') return parse_console_function_key(s);
  size_t i = 2;
  while (i < s.size() && byte_at(s, i) >= 0x30 && byte_at(s, i) <= 0x3F) ++i;
  size_t params_end = i;
  while (i < s.size() && byte_at(s, i) >= 0x20 && byte_at(s, i) <= 0x2F) ++i;
  if (i == s.size()) return kIncomplete;
  uint8_t fb = byte_at(s, i);
  if (fb < 0x40 || fb > 0x7E) return dropped(i);  // broken off; the offending byte is read anew
  size_t consumed = i + 1;
  char final = static_cast<char>(fb);
  std::string_view params = s.substr(2, params_end - 2);
  if (params_end != i) return dropped(consumed);  // intermediate bytes: nothing we read
  if (!params.empty() && params[0] == '<') {
    if (final == 'M' || final == 'm') return parse_sgr_mouse(params, final, consumed);
    return dropped(consumed);
  }
  auto numbers = parse_numbers(params);
  if (!numbers) return dropped(consumed);
  uint32_t first = numbers->empty() ? 0 : (*numbers)[0];
  KeyModifiers mods = numbers->size() >= 2 ? modifiers_from_parameter((*numbers)[1]) : KeyModifiers::None;
  if (final == 'u') {
    auto k = numbers->size() == 1 || numbers->size() == 2 ? coded_key(first, mods) : std::nullopt;
    return k ? emitted(consumed, *k) : dropped(consumed);
  }
  if (final == '~') {
    if (first == 200) return Parsed{consumed, std::nullopt, true};
    if (first == 27) {
      auto k = numbers->size() == 3 ? coded_key((*numbers)[2], mods) : std::nullopt;
      return k ? emitted(consumed, *k) : dropped(consumed);
    }
    auto k = tilde_key(first, mods);
    return k ? emitted(consumed, *k) : dropped(consumed);
  }
  if (numbers->empty() && final == 'I') return emitted(consumed, FocusGained{});
  if (numbers->empty() && final == 'O') return emitted(consumed, FocusLost{});
  if (final == 'Z') return emitted(consumed, key(KeyCode::BackTab, KeyModifiers::Shift | mods));
  // With a first parameter other than 1 these are reports (a cursor position ends in R), not keys.
  if (numbers->size() > 2 || first > 1) return dropped(consumed);
  auto k = letter_key(final, mods);
  return k ? emitted(consumed, *k) : dropped(consumed);
}

// ESC O [modifier] letter: arrows, Home, End and F1 to F4 in application mode.
Parsed parse_ss3(std::string_view s) {
  size_t i = 2;
  uint32_t modifier = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    modifier = std::min(modifier * 10 + static_cast<uint32_t>(s[i] - '0'), kNumberCap);
    ++i;
  }
  if (i == s.size()) return kIncomplete;
  uint8_t fb = byte_at(s, i);
  if (fb < 0x40 || fb > 0x7E) return dropped(i);  // broken off; the offending byte is read anew
  auto k = letter_key(s[i], modifiers_from_parameter(modifier));
  return k ? emitted(i + 1, *k) : dropped(i + 1);
}

Parsed parse_escape(std::string_view s) {
  if (s.size() < 2) return kIncomplete;
  switch (s[1]) {
    case '[': return parse_csi(s);
    case 'O': return parse_ss3(s);
    case '\x1b': return emitted(1, key(KeyCode::Esc));
    default: break;
  }
  Parsed inner = parse_plain(s.substr(1));
  if (inner.consumed == 0) return kIncomplete;
  if (!inner.event) return dropped(1 + inner.consumed);
  auto k = std::get<tui::Key>(*inner.event);
  k.modifiers |= KeyModifiers::Alt;
  return emitted(1 + inner.consumed, k);
}

Parsed parse_one(std::string_view s) {
  if (byte_at(s, 0) == 0x1B) return parse_escape(s);
  return parse_plain(s);
}

// How many trailing bytes of `s` could begin the paste end marker.
size_t partial_marker_tail(std::string_view s) {
  for (size_t keep = std::min(s.size(), kPasteEnd.size() - 1); keep > 0; --keep) {
    if (s.substr(s.size() - keep) == kPasteEnd.substr(0, keep)) return keep;
  }
  return 0;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, std::vector<Event>& out) {
  buffer_ += bytes;
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    if (in_paste_) {
      size_t end = rest.find(kPasteEnd);
      if (end == std::string_view::npos) {
        size_t keep = partial_marker_tail(rest);
        paste_ += rest.substr(0, rest.size() - keep);
        rest.remove_prefix(rest.size() - keep);
        break;
      }
      paste_ += rest.substr(0, end);
      out.emplace_back(PasteEvent{std::move(paste_)});
      paste_.clear();
      in_paste_ = false;
      rest.remove_prefix(end + kPasteEnd.size());
      continue;
    }
    Parsed p = parse_one(rest);
    if (p.consumed == 0) break;
    rest.remove_prefix(p.consumed);
    if (p.event) out.push_back(std::move(*p.event));
    if (p.begins_paste) in_paste_ = true;
  }
  buffer_.erase(0, buffer_.size() - rest.size());
}

void InputDecoder::time_out(std::vector<Event>& out) {
  if (!waiting_for_more()) return;
  if (buffer_ == "\x1b") {
    out.emplace_back(key(KeyCode::Esc));
  } else if (buffer_ == "\x1b[") {
    out.emplace_back(char_key(U'[', KeyModifiers::Alt));
  } else if (buffer_ == "\x1bO") {
    out.emplace_back(char_key(U'O', KeyModifiers::Alt | KeyModifiers::Shift));
  }
  buffer_.clear();
}

std::vector<Event> decode_all(std::string_view bytes) {
  InputDecoder decoder;
  std::vector<Event> events;
  decoder.feed(bytes, events);
  decoder.time_out(events);
  return events;
}

}  // namespace ovix::terminal
