// Terminal input: whatever bytes a terminal (or a program writing to it) sends.
//
// Checks: the events do not depend on how the bytes were cut into reads; after the time-out
// nothing waits; every event is one the decoder may produce: a capital comes with Shift and
// without Ctrl, and only letters carry Shift (small ones only with Ctrl).

#include <string_view>
#include <vector>

#include "support/check.hpp"
#include "terminal/input_decoder.hpp"

namespace {

using namespace ovix::terminal;
using ovix::tui::Key;
using ovix::tui::KeyCode;
using ovix::tui::KeyModifiers;

bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void check_event(const Event& event) {
  if (const auto* key = std::get_if<Key>(&event)) {
    OVIX_FUZZ_CHECK(key->code != KeyCode::Media && key->code != KeyCode::ModifierKey);
    OVIX_FUZZ_CHECK((key->code == KeyCode::Function) == (key->number != 0));
    if (key->code == KeyCode::Function) OVIX_FUZZ_CHECK(key->number >= 1 && key->number <= 12);
    OVIX_FUZZ_CHECK((key->code == KeyCode::Char) == (key->character != 0));
    if (key->code == KeyCode::Char) {
      OVIX_FUZZ_CHECK(is_scalar_value(key->character));
      const bool capital = key->character >= U'A' && key->character <= U'Z';
      const bool small = key->character >= U'a' && key->character <= U'z';
      const bool shift = has(key->modifiers, KeyModifiers::Shift);
      const bool ctrl = has(key->modifiers, KeyModifiers::Control);
      if (capital) OVIX_FUZZ_CHECK(shift && !ctrl);
      if (shift) OVIX_FUZZ_CHECK(capital || (small && ctrl));
    }
    OVIX_FUZZ_CHECK(static_cast<unsigned>(key->modifiers) <= 7);
  }
  OVIX_FUZZ_CHECK(!describe(event).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = ovix::fuzz::as_text(data, size);
  // The first byte chooses the read sizes of the second decoding: 1 to 16 bytes, cycling.
  const std::uint8_t cut = ovix::fuzz::take_byte(input);

  const std::vector<Event> whole = decode_all(input);
  for (const Event& event : whole) check_event(event);

  InputDecoder decoder;
  std::vector<Event> pieces;
  std::size_t step = 0;
  for (std::size_t at = 0; at < input.size(); ++step) {
    const std::size_t length = 1 + ((cut >> (step % 4)) + step) % 16;
    decoder.feed(input.substr(at, length), pieces);
    at += length;
  }
  decoder.time_out(pieces);
  OVIX_FUZZ_CHECK(!decoder.waiting_for_more());
  OVIX_FUZZ_CHECK(pieces == whole);
  return 0;
}
