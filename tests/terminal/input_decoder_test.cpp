/*
 * Feeds raw terminal bytes to the input decoder and compares the events that come out with
 * expected ones. One table of complete inputs is decoded whole, cut at each position, byte by byte
 * and as a single stream, so the decoder's memory between reads is tested with the same data as
 * its parsing. Further tests cover what stays pending until time_out() is called, bytes that are
 * dropped at once, and pastes that span reads. The last ones compare decoded keys with parsed key
 * bindings and pin the text that describe() gives.
 */
#include "terminal/input_decoder.hpp"

#include <gtest/gtest.h>

#include "config/key_notation.hpp"

#include <string>
#include <vector>

namespace ovix::terminal {
namespace {

using tui::char_key;
using tui::function_key;
using tui::key;
using tui::KeyCode;
using M = tui::KeyModifiers;

// Turns events into their descriptions, so that a failed comparison shows key names rather than
// raw records.
std::vector<std::string> describe_all(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(describe(e));
  return out;
}

// One input and the events it must give, in order. The bytes are a std::string because an input
// may hold a NUL: the Ctrl+Space row passes an explicit length, since a plain literal would end at
// that byte.
struct Case {
  std::string bytes;
  std::vector<Event> events;
};

// Column and row are 0-based here and stored as given; the table rows do the conversion from the
// 1-based wire numbers by hand.
MouseEvent mouse(MouseEventKind kind, MouseButton button, uint16_t column, uint16_t row, M mods = M::None) {
  return MouseEvent{kind, button, column, row, mods};
}

// Byte strings as terminals send them, and what each must decode to. Complete: no time-out needed.
const std::vector<Case>& cases() {
  // In CSI keys the modifier parameter is one more than the sum of Shift 1, Alt 2 and Control 4,
  // so 8 means all three and 5 means Control. In mouse reports 4, 8 and 16 are added for Shift,
  // Alt and Control, 32 for motion and 64 for the wheel: 73 is 64 + 8 + 1, a scroll down with Alt.
  // Column 70000 is clamped to 65535 and row 0 stays 0. The legacy form adds 32 to each value: q
  // is 113, so 81 = 64 + 16 + 1, a scroll down with Control, and byte 0x2a is 42 - 32 - 1 = column
  // 9.
  static const std::vector<Case> table = {
      // Control keys, including the two that double as Backspace and Enter on some keyboards.
      {"\x08", {char_key(U'h', M::Control)}},
      {"\x0a", {char_key(U'j', M::Control)}},
      {"\x7f", {key(KeyCode::Backspace)}},
      {"\x0d", {key(KeyCode::Enter)}},
      {"\x09", {key(KeyCode::Tab)}},
      {std::string("\x00", 1), {char_key(U' ', M::Control)}},
      {"\x01\x1a", {char_key(U'a', M::Control), char_key(U'z', M::Control)}},
      {"\x1c\x1f", {char_key(U'4', M::Control), char_key(U'7', M::Control)}},
      // Characters: upper-case letters carry Shift, other characters do not.
      {"A", {char_key(U'A', M::Shift)}},
      {"a?~ ", {char_key(U'a'), char_key(U'?'), char_key(U'~'), char_key(U' ')}},
      {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x9a\x80", {char_key(U'é'), char_key(U'日'), char_key(U'\U0001F680')}},
      // Alt is a leading Esc.
      {"\x1bx", {char_key(U'x', M::Alt)}},
      {"\x1b" "A", {char_key(U'A', M::Alt | M::Shift)}},
      {"\x1b\x0d", {key(KeyCode::Enter, M::Alt)}},
      {"\x1b\x7f", {key(KeyCode::Backspace, M::Alt)}},
      {"\x1b\xc3\xa9", {char_key(U'é', M::Alt)}},
      {"\x1b\x1b[A", {key(KeyCode::Esc), key(KeyCode::Up)}},
      // CSI keys with and without the modifier parameter.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {key(KeyCode::Up), key(KeyCode::Down), key(KeyCode::Right), key(KeyCode::Left)}},
      {"\x1b[1;5D", {key(KeyCode::Left, M::Control)}},
      {"\x1b[1;2C", {key(KeyCode::Right, M::Shift)}},
      {"\x1b[1;3A", {key(KeyCode::Up, M::Alt)}},
      {"\x1b[1;8B", {key(KeyCode::Down, M::Shift | M::Alt | M::Control)}},
      {"\x1b[H\x1b[F", {key(KeyCode::Home), key(KeyCode::End)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {key(KeyCode::Home), key(KeyCode::End), key(KeyCode::Home), key(KeyCode::End)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {key(KeyCode::Insert), key(KeyCode::Delete), key(KeyCode::PageUp), key(KeyCode::PageDown)}},
      {"\x1b[3;5~", {key(KeyCode::Delete, M::Control)}},
      {"\x1b[Z", {key(KeyCode::BackTab, M::Shift)}},
      // Function keys: SS3 and CSI forms.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {function_key(1), function_key(2), function_key(3), function_key(4)}},
      {"\x1bO2P", {function_key(1, M::Shift)}},
      {"\x1b[1;2R", {function_key(3, M::Shift)}},
      {"\x1b[1;5P", {function_key(1, M::Control)}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {function_key(1), function_key(5), function_key(6), function_key(10), function_key(11), function_key(12)}},
      {"\x1b[15;5~", {function_key(5, M::Control)}},
      {"\x1bOA\x1bOH\x1bOF", {key(KeyCode::Up), key(KeyCode::Home), key(KeyCode::End)}},
      {"\x1b[[A\x1b[[E", {function_key(1), function_key(5)}},
      // SGR mouse: 1-based on the wire, 0-based here.
      {"\x1b[<0;10;5M", {mouse(MouseEventKind::Down, MouseButton::Left, 9, 4)}},
      {"\x1b[<0;10;5m", {mouse(MouseEventKind::Up, MouseButton::Left, 9, 4)}},
      {"\x1b[<2;1;1M\x1b[<1;1;1M",
       {mouse(MouseEventKind::Down, MouseButton::Right, 0, 0), mouse(MouseEventKind::Down, MouseButton::Middle, 0, 0)}},
      {"\x1b[<32;4;2M", {mouse(MouseEventKind::Drag, MouseButton::Left, 3, 1)}},
      {"\x1b[<35;3;3M", {mouse(MouseEventKind::Moved, MouseButton::Left, 2, 2)}},
      {"\x1b[<64;1;1M\x1b[<65;1;1M\x1b[<66;1;1M\x1b[<67;1;1M",
       {mouse(MouseEventKind::ScrollUp, MouseButton::Left, 0, 0), mouse(MouseEventKind::ScrollDown, MouseButton::Left, 0, 0),
        mouse(MouseEventKind::ScrollLeft, MouseButton::Left, 0, 0),
        mouse(MouseEventKind::ScrollRight, MouseButton::Left, 0, 0)}},
      {"\x1b[<4;2;2M\x1b[<24;2;2M\x1b[<73;2;2M",
       {mouse(MouseEventKind::Down, MouseButton::Left, 1, 1, M::Shift),
        mouse(MouseEventKind::Down, MouseButton::Left, 1, 1, M::Alt | M::Control),
        mouse(MouseEventKind::ScrollDown, MouseButton::Left, 1, 1, M::Alt)}},
      {"\x1b[<0;70000;0M", {mouse(MouseEventKind::Down, MouseButton::Left, 65535, 0)}},
      // The legacy mouse encoding, so that its bytes never become keys.
      {"\x1b[M !!\x1b[M#!!", {mouse(MouseEventKind::Down, MouseButton::Left, 0, 0),
                                mouse(MouseEventKind::Up, MouseButton::Left, 0, 0)}},
      {"\x1b[Mq\x2a\x25", {mouse(MouseEventKind::ScrollDown, MouseButton::Left, 9, 4, M::Control)}},
      // Keys by code, as some terminals send them unasked: `CSI code;mod u` and `CSI 27;mod;code ~`.
      // With Ctrl a letter is lower-case with Shift; without, a capital as the legacy bytes give it.
      {"\x1b[104;6u", {char_key(U'h', M::Control | M::Shift)}},
      {"\x1b[27;6;72~", {char_key(U'h', M::Control | M::Shift)}},
      {"\x1b[27;5;104~\x1b[72;5u", {char_key(U'h', M::Control), char_key(U'h', M::Control | M::Shift)}},
      {"\x1b[13;5u", {key(KeyCode::Enter, M::Control)}},
      {"\x1b[27;5;13~\x1b[13u", {key(KeyCode::Enter, M::Control), key(KeyCode::Enter)}},
      {"\x1b[9;2u\x1b[27;5;9~", {key(KeyCode::BackTab, M::Shift), key(KeyCode::Tab, M::Control)}},
      {"\x1b[127;3u\x1b[27u", {key(KeyCode::Backspace, M::Alt), key(KeyCode::Esc)}},
      {"\x1b[104;2u\x1b[72u\x1b[97;3u", {char_key(U'H', M::Shift), char_key(U'H', M::Shift), char_key(U'a', M::Alt)}},
      {"\x1b[63;2u\x1b[27;6;49~\x1b[233u", {char_key(U'?'), char_key(U'1', M::Control), char_key(U'é')}},
      // Codes without a character of their own are not keys we read.
      {"\x1b[57399ua\x1b[1;5ua\x1b[55296ua\x1b[104;5;1ua", {char_key(U'a'), char_key(U'a'), char_key(U'a'), char_key(U'a')}},
      {"\x1b[27;5~a\x1b[27;5;1~a\x1b[ua\x1b[?1ua", {char_key(U'a'), char_key(U'a'), char_key(U'a'), char_key(U'a')}},
      // Focus and paste.
      {"\x1b[I\x1b[O", {FocusGained{}, FocusLost{}}},
      {"\x1b[200~Dy\x1b[201~", {PasteEvent{"Dy"}}},
      {"\x1b[200~a\x1b[Ab\r\nq\x1b[201~x", {PasteEvent{"a\x1b[Ab\r\nq"}, char_key(U'x')}},
      {"\x1b[200~\x1b[201~", {PasteEvent{""}}},
      // Unknown or malformed: dropped, and what follows still decodes.
      {"\x1b[99~a", {char_key(U'a')}},
      {"\x1b[12;40Ra", {char_key(U'a')}},
      {"\x1b[?1;2ca", {char_key(U'a')}},
      {"\x1b[1;5:3Aa", {char_key(U'a')}},
      {"\x1b[<0;1Ma", {char_key(U'a')}},
      {"\x1b[<128;1;1Ma", {char_key(U'a')}},
      {"\x1b[ qa", {char_key(U'a')}},
      {"\x1bOxa", {char_key(U'a')}},
      {"\x1bO\x1b[A", {key(KeyCode::Up)}},
      {"\x1b[[Za\x1b[[\x0d", {char_key(U'a'), key(KeyCode::Enter)}},
      {"\x1bO2\x0d", {key(KeyCode::Enter)}},
      {"\x1b[1\x0d", {key(KeyCode::Enter)}},
      {"\xff\x80\xc0\xafz", {char_key(U'z')}},
      {"\xed\xa0\x80z", {char_key(U'z')}},
      {"\x1b[201~z", {char_key(U'z')}},
  };
  // A new row must be a complete input. AllCasesInOneStream joins the rows, so one that stopped in
  // the middle of a sequence would swallow the start of the next. The letter after a malformed
  // sequence in many rows shows where the decoder picks up again.
  return table;
}

// A fresh decoder per row keeps leftovers of one row from changing the next.
TEST(InputDecoder, DecodesTheTable) {
  for (const auto& c : cases()) {
    InputDecoder decoder;
    std::vector<Event> events;
    decoder.feed(c.bytes, events);
    // Descriptions come first for a readable message. The records are compared as well, because a
    // description can leave something out: a scroll event's text does not mention its button.
    EXPECT_EQ(describe_all(events), describe_all(c.events)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(events, c.events) << testing::PrintToString(c.bytes);
    // No byte may be left pending, or the caller would wait out the grace after a finished key.
    EXPECT_FALSE(decoder.waiting_for_more()) << testing::PrintToString(c.bytes);
  }
}

// A read can end anywhere: every split into two reads, and one byte per read, decode the same.
TEST(InputDecoder, SplitReadsDecodeTheSame) {
  for (const auto& c : cases()) {
    // The cut runs from 1 to size - 1, so both parts hold at least one byte; one-byte rows skip
    // this loop and are covered by the byte-by-byte pass below.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      InputDecoder decoder;
      std::vector<Event> events;
      // This half is a temporary string that is gone before the next feed, so an unfinished
      // sequence cannot lean on the caller's buffer. There is no time_out() between the two calls,
      // which would end the sequence early.
      decoder.feed(c.bytes.substr(0, cut), events);
      decoder.feed(c.bytes.substr(cut), events);
      EXPECT_EQ(events, c.events) << testing::PrintToString(c.bytes) << " cut at " << cut;
    }
    InputDecoder decoder;
    std::vector<Event> events;
    // Each view covers a single byte, which puts a read boundary inside multi-byte characters,
    // parameters and paste markers alike.
    for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), events);
    EXPECT_EQ(events, c.events) << testing::PrintToString(c.bytes) << " byte by byte";
  }
}

// Runs the rows through one decoding in table order. The expected events are the rows' events end
// to end, so state left behind by one sequence, such as a modifier or a half-read parameter, would
// show up in a later one.
TEST(InputDecoder, AllCasesInOneStream) {
  std::string stream;
  std::vector<Event> expected;
  for (const auto& c : cases()) {
    stream += c.bytes;
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  EXPECT_EQ(decode_all(stream), expected);
}

// A prefix gives no event until time_out(). Then a lone Esc becomes the Esc key, and Esc with one
// more character becomes that character with Alt: Esc O gives Alt+Shift+O, because a capital
// carries Shift. Longer prefixes, such as a CSI with parameters but no final byte, are dropped
// without an event, and so is an unfinished UTF-8 character, even after Esc.
TEST(InputDecoder, IncompleteSequencesWaitForTheTimeOut) {
  struct Pending {
    std::string bytes;
    std::vector<Event> after_time_out;
  } pending[] = {
      {"\x1b", {key(KeyCode::Esc)}},
      {"\x1b[", {char_key(U'[', M::Alt)}},
      {"\x1bO", {char_key(U'O', M::Alt | M::Shift)}},
      {"\x1b[1;5", {}},
      {"\x1b[<0;10;5", {}},
      {"\xe6\x97", {}},
      {"\x1b\xe6", {}},
      {"\x1b[M ", {}},
      {"\x1b[[", {}},
  };
  for (const auto& p : pending) {
    InputDecoder decoder;
    std::vector<Event> events;
    decoder.feed(p.bytes, events);
    // Nothing may come out early: an Esc reported here could not be taken back if the rest of an
    // arrow key arrived in the next read.
    EXPECT_TRUE(events.empty()) << testing::PrintToString(p.bytes);
    EXPECT_TRUE(decoder.waiting_for_more()) << testing::PrintToString(p.bytes);
    decoder.time_out(events);
    EXPECT_EQ(events, p.after_time_out) << testing::PrintToString(p.bytes);
    // With nothing pending, the caller has no reason to arm another time-out.
    EXPECT_FALSE(decoder.waiting_for_more());
    // The decoder starts afresh after the time-out.
    events.clear();
    decoder.feed("\x1b[A", events);
    EXPECT_EQ(events, std::vector<Event>{key(KeyCode::Up)});
  }
}

// Bytes that no continuation can make valid are dropped as they arrive, alone or after Esc: the
// key typed next is not held back until the grace ends.
TEST(InputDecoder, FormsThatCanNeverCompleteAreDroppedAtOnce) {
  // Each pair is a valid UTF-8 lead byte with a second byte that rules out every continuation: E0
  // 80 and F0 80 would be overlong, ED A0 a surrogate, and F4 90 lies above U+10FFFF.
  for (std::string bad : {"\xe0\x80", "\xed\xa0", "\xf0\x80", "\xf4\x90"}) {
    // The second form puts Esc in front, since the Alt prefix must not keep the broken character
    // waiting either. The Esc is dropped along with it and does not become a key.
    for (const std::string& bytes : {bad, "\x1b" + bad}) {
      InputDecoder decoder;
      std::vector<Event> events;
      decoder.feed(bytes, events);
      EXPECT_TRUE(events.empty()) << testing::PrintToString(bytes);
      EXPECT_FALSE(decoder.waiting_for_more()) << testing::PrintToString(bytes);
      decoder.feed("q", events);
      EXPECT_EQ(events, std::vector<Event>{char_key(U'q')}) << testing::PrintToString(bytes);
    }
  }
}

// A decoded key and the binding that names it are the same record and compare equal as they
// are, whichever way each side spells Shift.
TEST(InputDecoder, DecodedKeysEqualTheBindingsThatNameThem) {
  // Rows with equal set to false guard against a comparison that accepts too much: a plain Q is
  // not q, the byte 0x01 is Ctrl+a without Shift and so differs from <C-A>, and BackTab differs
  // from Tab.
  struct Case {
    std::string bytes;
    std::string notation;
    bool equal;
  } cases[] = {
      {"q", "q", true},
      {"Q", "Q", true},
      {"Q", "<S-q>", true},
      {"Q", "q", false},
      {"\x1bQ", "<A-S-q>", true},
      {"\x01", "<C-a>", true},
      {"\x01", "<C-A>", false},
      {"\x1bx", "<a-x>", true},
      {"\x1b[Z", "<S-Tab>", true},
      {"\x1b[Z", "<backtab>", true},
      {"\x1b[Z", "<Tab>", false},
      {"\x09", "<Tab>", true},
      {"\x1b[15~", "<F5>", true},
      {"\x1b[15~", "<F6>", false},
      {"\x1b[1;5A", "<C-Up>", true},
      {"\x0d", "<cr>", true},
      {"\xc3\xa9", "\xc3\xa9", true},
      {" ", "<space>", true},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_all(c.bytes);
    const auto bound = config::parse_key_sequence(c.notation);
    // Both sides must hold exactly one key before the first element of each is read below.
    ASSERT_EQ(decoded.size(), 1u) << c.notation;
    ASSERT_TRUE(bound && bound->size() == 1) << c.notation;
    // std::get throws if the event is not a key, so a row that decoded to a mouse or paste event
    // fails instead of being compared.
    EXPECT_EQ(std::get<tui::Key>(decoded[0]) == bound->front(), c.equal)
        << testing::PrintToString(c.bytes) << " " << c.notation;
  }
}

TEST(InputDecoder, EscThenKeyWithinOneReadIsAlt) {
  // The grace is the caller's business: bytes that arrive together are one key.
  EXPECT_EQ(decode_all("\x1bq"), std::vector<Event>{char_key(U'q', M::Alt)});
  // The same two bytes with a time-out in between are two keys: time_out() settles the Esc, and q
  // then starts from a clean state without Alt.
  InputDecoder decoder;
  std::vector<Event> events;
  decoder.feed("\x1b", events);
  decoder.time_out(events);
  decoder.feed("q", events);
  EXPECT_EQ(events, (std::vector<Event>{key(KeyCode::Esc), char_key(U'q')}));
}

// Once the start marker has been read, bytes are collected until the end marker, however the reads
// and time-outs fall. The second start marker arrives in three pieces with two time-outs between
// them and still ends up in the text as it is. The end marker is split too, after its 2, and the q
// behind it is an ordinary key again.
TEST(InputDecoder, APasteIsNeverCutByTheTimeOut) {
  InputDecoder decoder;
  std::vector<Event> events;
  decoder.feed("\x1b[200~first ", events);
  // An open paste does not count as waiting, so a caller that goes by this answer will not time it
  // out.
  EXPECT_FALSE(decoder.waiting_for_more());
  decoder.time_out(events);
  // Outside a paste, this byte followed by time_out() would give the Esc key.
  decoder.feed("\x1b", events);
  decoder.time_out(events);
  decoder.feed("[20", events);
  decoder.time_out(events);
  decoder.feed("0~ and q\x1b[2", events);
  // The paste is handed over in one piece, so nothing appears before its end marker is complete.
  EXPECT_TRUE(events.empty());
  decoder.feed("01~q", events);
  EXPECT_EQ(events, (std::vector<Event>{PasteEvent{"first \x1b[200~ and q"}, char_key(U'q')}));
}

// Pins the wording. Modifiers come in the order Ctrl, Alt, Shift whatever order they were combined
// in; mouse positions are the stored 0-based numbers; a scroll names no button. In pasted text a
// quote gets a backslash and control bytes become two hex digits, so a newline shows as \x0a and
// the description stays on one line.
TEST(InputDecoder, Descriptions) {
  struct Described {
    Event event;
    std::string text;
  } cases[] = {
      {char_key(U'h', M::Control), "key Ctrl+h"},
      {char_key(U'A', M::Shift), "key Shift+A"},
      {char_key(U' '), "key Space"},
      {key(KeyCode::Left, M::Control | M::Alt | M::Shift), "key Ctrl+Alt+Shift+Left"},
      {function_key(12), "key F12"},
      {tui::Key{KeyCode::Enter, 0, 0, M::None, tui::KeyKind::Release}, "key Enter release"},
      {MouseEvent{MouseEventKind::Down, MouseButton::Left, 9, 4, M::None}, "mouse down left 9,4"},
      {MouseEvent{MouseEventKind::ScrollUp, MouseButton::Left, 0, 7, M::Shift}, "mouse scroll-up 0,7 Shift"},
      {ResizeEvent{100, 30}, "resize 100x30"},
      {FocusLost{}, "focus lost"},
      {PasteEvent{"D\"y\n\x1b"}, "paste \"D\\\"y\\x0a\\x1b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.event), c.text);
}

}  // namespace
}  // namespace ovix::terminal
