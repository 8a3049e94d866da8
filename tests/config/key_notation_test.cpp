/*
 * Checks the text notation for key sequences as it is parsed into tui keys. Plain characters stand
 * for themselves, and angle brackets hold one named or modified key. One table lists texts with
 * the exact keys expected, another lists texts that must be refused. The last test covers the
 * prefix relation between two parsed sequences.
 */
#include "config/key_notation.hpp"

#include <gtest/gtest.h>

namespace ovix::config {
namespace {

using tui::Key;
using tui::key;
using tui::KeyCode;
using tui::KeyModifiers;

// Short names keep the table rows below readable; modifiers are combined with |.
constexpr KeyModifiers N = KeyModifiers::None;
constexpr KeyModifiers S = KeyModifiers::Shift;
constexpr KeyModifiers C = KeyModifiers::Control;
constexpr KeyModifiers A = KeyModifiers::Alt;

Key ch(char32_t c, KeyModifiers modifiers = N) { return tui::char_key(c, modifiers); }
Key fn(std::uint8_t n, KeyModifiers modifiers = N) { return tui::function_key(n, modifiers); }

using Keys = std::vector<Key>;

TEST(KeyNotation, ValidSequences) {
  // A capital in brackets adds Shift to the listed modifiers, so <C-A> is 'a' with Control and
  // Shift, and <s-A> has Shift just once. BackTab absorbs Shift: <C-S-Tab> keeps Control alone.
  // Function numbers may carry a plus sign and leading zeros, so <F+0000024> is F24, while <f>
  // with no number is the letter.
  struct Case {
    std::string text;
    Keys keys;
  } cases[] = {
      {"", {}},
      {"a", {ch('a')}},
      {"A", {ch('a', S)}},
      {"gg", {ch('g'), ch('g')}},
      {" >-", {ch(' '), ch('>'), ch('-')}},
      {"é", {ch(U'é')}},
      {"É", {ch(U'É')}},  // only ASCII capitals stand for Shift
      {"<C-A>", {ch('a', C | S)}},
      {"<c-a>", {ch('a', C)}},
      {"<s-A>", {ch('a', S)}},
      {"<shift-CTRL-Alt-x>", {ch('x', S | C | A)}},
      {"<a-b>", {ch('b', A)}},
      {"<S-Tab>", {key(KeyCode::BackTab)}},
      {"<backtab>", {key(KeyCode::BackTab)}},
      {"<s-backtab>", {key(KeyCode::BackTab)}},
      {"<C-S-Tab>", {key(KeyCode::BackTab, C)}},
      {"<tab>", {key(KeyCode::Tab)}},
      {"<F12>", {fn(12)}},
      {"<f12>", {fn(12)}},
      {"<f012>", {fn(12)}},
      {"<f+12>", {fn(12)}},
      {"<F+0000024>", {fn(24)}},
      {"<a-f1>", {fn(1, A)}},
      {"<f>", {ch('f')}},
      {"<F>", {ch('f', S)}},
      {"<lt>", {ch('<')}},
      {"<LT>", {ch('<')}},
      {"<<>", {ch('<')}},
      {"<space>", {ch(' ')}},
      {"<s-space>", {ch(' ', S)}},
      {"<é>", {ch(U'é')}},
      {"<bs><backspace>", {key(KeyCode::Backspace), key(KeyCode::Backspace)}},
      {"<cr><enter><RETURN>", {key(KeyCode::Enter), key(KeyCode::Enter), key(KeyCode::Enter)}},
      {"<left><right><up><down>", {key(KeyCode::Left), key(KeyCode::Right), key(KeyCode::Up), key(KeyCode::Down)}},
      {"<home><end><PageUp><pagedown>",
       {key(KeyCode::Home), key(KeyCode::End), key(KeyCode::PageUp), key(KeyCode::PageDown)}},
      {"<del><delete>", {key(KeyCode::Delete), key(KeyCode::Delete)}},
      {"<esc><Escape>", {key(KeyCode::Esc), key(KeyCode::Esc)}},
      {"g<esc>", {ch('g'), key(KeyCode::Esc)}},
      // Modifiers belong to their bracketed key only.
      {"<c-x>x", {ch('x', C), ch('x')}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_key_sequence(c.text);
    // Ends the test on a failed parse, before the result is dereferenced.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.keys) << c.text;
  }
}

TEST(KeyNotation, InvalidSequences) {
  // Covers unclosed brackets, missing key or modifier names, unknown names, function numbers
  // outside 1 to 24, and a byte that is not UTF-8. A modifier given twice is refused even under
  // two names, as in <s-shift-a>.
  for (const char* text : {"<", "<a", "a<b", "<>", "<c-->", "<->", "<c->", "<-a>", "<s-s-a>", "<s-shift-a>",
                           "<ctrl-C-a>", "<x-a>", "<meta-a>", "<f25>", "<f0>", "<f->", "<f+>", "<f++1>", "<f1a>",
                           "<f 1>", "<foo>", "<ab>", "<tabs>", "a\xff"}) {
    EXPECT_FALSE(parse_key_sequence(text).has_value()) << text;
  }
}

TEST(KeyNotation, ProperPrefixes) {
  // The first sequence must be strictly shorter: "g" is a proper prefix of "gg", "gg" is not one
  // of itself, and the empty sequence is one of "g".
  EXPECT_TRUE(is_proper_prefix({ch('g')}, {ch('g'), ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('g'), ch('g')}, {ch('g'), ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('g'), ch('g')}, {ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('h')}, {ch('g'), ch('g')}));
  EXPECT_TRUE(is_proper_prefix({}, {ch('g')}));
}

}  // namespace
}  // namespace ovix::config
