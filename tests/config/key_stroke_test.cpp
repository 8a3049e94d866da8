/*
 * Checks the key notation against KeyStroke, a plain struct whose modifiers are a bit mask. The
 * parsing tables pair each text with the strokes it must give, or list texts that must be refused.
 * Those comparisons rest on KeyStroke's own equality, which the last test examines field by field,
 * together with the prefix relation that depends on comparing strokes.
 */
#include "config/key_stroke.hpp"

#include <gtest/gtest.h>

namespace ovix::config {
namespace {

// Each modifier is one bit in a byte, so a combination is the bitwise or of its bits and 0 means
// none.
constexpr std::uint8_t S = bit(KeyModifier::Shift);
constexpr std::uint8_t C = bit(KeyModifier::Control);
constexpr std::uint8_t A = bit(KeyModifier::Alt);

// The fields are code, number, character and modifiers. Each helper fills in only what its kind of
// key carries and leaves the other fields at zero.
KeyStroke ch(char32_t c, std::uint8_t modifiers = 0) { return {KeyCode::Char, 0, c, modifiers}; }
KeyStroke fn(std::uint8_t n, std::uint8_t modifiers = 0) { return {KeyCode::Function, n, 0, modifiers}; }
KeyStroke key(KeyCode code, std::uint8_t modifiers = 0) { return {code, 0, 0, modifiers}; }

using Keys = std::vector<KeyStroke>;

TEST(KeyNotation, ValidSequences) {
  // The empty text is valid and gives no strokes. Only a closing ">" ends a bracketed key, so <<>
  // is the character '<', the same as <lt>. Names and modifiers ignore case, except that a single
  // capital letter means Shift: <F> is 'f' with Shift, while <F12> is just F12.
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
    // Must hold before *parsed is read; the text is printed to show which row failed.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.keys) << c.text;
  }
}

TEST(KeyNotation, InvalidSequences) {
  // "-" separates modifiers from the key, so it cannot be the key inside brackets: <-> and <c-->
  // fail, though a bare "-" is valid. After "f" only one plus sign and digits may follow, which
  // rules out <f->, <f++1> and <f1a>.
  for (const char* text : {"<", "<a", "a<b", "<>", "<c-->", "<->", "<c->", "<-a>", "<s-s-a>", "<s-shift-a>",
                           "<ctrl-C-a>", "<x-a>", "<meta-a>", "<f25>", "<f0>", "<f->", "<f+>", "<f++1>", "<f1a>",
                           "<f 1>", "<foo>", "<ab>", "<tabs>", "a\xff"}) {
    EXPECT_FALSE(parse_key_sequence(text).has_value()) << text;
  }
}

TEST(KeyNotation, EqualityLooksOnlyAtWhatTheCodeCarries) {
  // Enter carries neither number nor character, so the stray 3 and 'x' are ignored. The modifiers
  // still count, as the next check shows.
  EXPECT_EQ((KeyStroke{KeyCode::Enter, 3, U'x', 0}), key(KeyCode::Enter));
  EXPECT_NE(key(KeyCode::Enter), key(KeyCode::Enter, S));
  EXPECT_NE(key(KeyCode::Enter), key(KeyCode::Tab));
  EXPECT_NE(fn(1), fn(2));
  // A function key is told apart by its number; the character is ignored.
  EXPECT_EQ((KeyStroke{KeyCode::Function, 5, U'x', 0}), fn(5));
  EXPECT_NE(ch('a'), ch('b'));
  // The reverse holds for a character key: 'a' decides and the 9 does not.
  EXPECT_EQ((KeyStroke{KeyCode::Char, 9, U'a', 0}), ch('a'));
  // Media and modifier keys are also told apart by the number field, so leaving it out of the
  // comparison would make all media keys equal.
  EXPECT_NE((KeyStroke{KeyCode::Media, 1, 0, 0}), (KeyStroke{KeyCode::Media, 2, 0, 0}));
  EXPECT_NE((KeyStroke{KeyCode::ModifierKey, 1, 0, 0}), (KeyStroke{KeyCode::ModifierKey, 2, 0, 0}));

  // Equal length rules a sequence out even when all strokes match, and a longer first sequence is
  // never a prefix.
  EXPECT_TRUE(is_proper_prefix({ch('g')}, {ch('g'), ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('g'), ch('g')}, {ch('g'), ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('g'), ch('g')}, {ch('g')}));
  EXPECT_FALSE(is_proper_prefix({ch('h')}, {ch('g'), ch('g')}));
  EXPECT_TRUE(is_proper_prefix({}, {ch('g')}));
}

}  // namespace
}  // namespace ovix::config
