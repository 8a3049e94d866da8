/*
 * Turns input events into one-line texts. The variant overload at the end sends keys and mouse
 * events to their own overloads, which in turn build on those for modifiers, mouse kinds and
 * buttons; the simple events are worded in place. Names come from tables indexed by enum value, so
 * a table and its enum have to change together.
 */
#include "terminal/event.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "platform/utf8.hpp"

namespace ovix::terminal {

using tui::KeyCode;
using tui::KeyKind;
using tui::KeyModifiers;

namespace {

// Must follow the order of KeyCode. The assertion below catches a missing or extra name, but not
// two names that are swapped.
constexpr std::array<std::string_view, 18> kKeyNames = {
    "Backspace", "Enter", "Left", "Right", "Up",     "Down",     "Home", "End",  "PageUp",
    "PageDown",  "Tab",   "BackTab", "Delete", "Insert", "Function", "Char", "Null", "Esc"};
static_assert(kKeyNames.size() == static_cast<size_t>(KeyCode::Esc) + 1);

constexpr std::array<std::string_view, 8> kMouseKindNames = {"down",        "up",        "drag",        "moved",
                                                             "scroll-down", "scroll-up", "scroll-left", "scroll-right"};
static_assert(kMouseKindNames.size() == static_cast<size_t>(MouseEventKind::ScrollRight) + 1);

// Here right comes before middle, as in MouseButton; the button numbers in mouse reports run in
// another order.
constexpr std::array<std::string_view, 3> kButtonNames = {"left", "right", "middle"};
static_assert(kButtonNames.size() == static_cast<size_t>(MouseButton::Middle) + 1);

std::string character_name(char32_t c) {
  if (c == U' ') return "Space";
  // Control characters, DEL and the C1 range would be invisible or disturb the line, so they
  // appear as numbers: 0x1B becomes "U+001B".
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return fmt::format("U+{:04X}", static_cast<uint32_t>(c));
  std::string out;
  platform::append_utf8(out, c);
  return out;
}

// Printable ASCII stays; everything else is escaped, so a line stays one line.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      // Works byte by byte, so a newline becomes \x0a and a two-byte UTF-8 character becomes two
      // escapes.
      out += fmt::format("\\x{:02x}", b);
    }
  }
  return out + "\"";
}

}  // namespace

std::string describe(KeyModifiers modifiers) {
  std::string out;
  // Adds the separator only once something has been written, so Control with Shift gives
  // "Ctrl+Shift" and no modifiers give an empty string. The order of the calls below fixes the
  // order of the names.
  auto add = [&](KeyModifiers m, std::string_view name) {
    if (!has(modifiers, m)) return;
    if (!out.empty()) out += '+';
    out += name;
  };
  add(KeyModifiers::Control, "Ctrl");
  add(KeyModifiers::Alt, "Alt");
  add(KeyModifiers::Shift, "Shift");
  return out;
}

std::string describe(MouseEventKind kind) { return std::string(kMouseKindNames[static_cast<size_t>(kind)]); }

std::string describe(MouseButton button) { return std::string(kButtonNames[static_cast<size_t>(button)]); }

std::string describe(const tui::Key& event) {
  std::string out = "key ";
  if (std::string mods = describe(event.modifiers); !mods.empty()) out += mods + "+";
  if (event.code == KeyCode::Char) {
    out += character_name(event.character);
  } else if (event.code == KeyCode::Function) {
    out += fmt::format("F{}", event.number);
  } else {
    // The remainder keeps the index inside the table even for a value outside the enum.
    out += kKeyNames[static_cast<size_t>(event.code) % kKeyNames.size()];
  }
  if (event.kind == KeyKind::Repeat) out += " repeat";
  if (event.kind == KeyKind::Release) out += " release";
  return out;
}

std::string describe(const MouseEvent& event) {
  std::string out = "mouse " + describe(event.kind);
  // The button field holds only its default for moves and scrolls, so naming it there would
  // mislead.
  if (event.kind == MouseEventKind::Down || event.kind == MouseEventKind::Up || event.kind == MouseEventKind::Drag) {
    out += ' ';
    out += describe(event.button);
  }
  out += fmt::format(" {},{}", event.column, event.row);
  if (std::string mods = describe(event.modifiers); !mods.empty()) out += " " + mods;
  return out;
}

// The visitor needs a case for each alternative, so a type added to Event does not compile until
// it is described here. The key and mouse cases pick the exact overloads, not this one, which
// would recurse.
std::string describe(const Event& event) {
  struct Visitor {
    std::string operator()(const tui::Key& e) const { return describe(e); }
    std::string operator()(const MouseEvent& e) const { return describe(e); }
    std::string operator()(const ResizeEvent& e) const { return fmt::format("resize {}x{}", e.width, e.height); }
    std::string operator()(const FocusGained&) const { return "focus gained"; }
    std::string operator()(const FocusLost&) const { return "focus lost"; }
    std::string operator()(const PasteEvent& e) const { return "paste " + quoted(e.text); }
    std::string operator()(const StopRequested&) const { return "stop requested"; }
  };
  return std::visit(Visitor{}, event);
}

}  // namespace ovix::terminal
