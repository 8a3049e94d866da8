/*
 * Compares pairs of keys from a table and checks whether they count as equal. Each pair is tried
 * in both orders, so the relation must be symmetric as well as correct.
 */
#include "tui/key.hpp"

#include <gtest/gtest.h>

namespace ovix::tui {
namespace {

using M = KeyModifiers;

// Which field counts depends on the code: the number for Function, Media and ModifierKey, the
// character for Char. Rows that expect equality put a stray value in the unused field to show that
// it is ignored.
TEST(Key, EqualityComparesWhatNamesTheKey) {
  struct Case {
    Key a;
    Key b;
    bool equal;
  } cases[] = {
      {key(KeyCode::Enter), Key{KeyCode::Enter, 3, U'x', M::None}, true},  // number and character unused
      {function_key(5), Key{KeyCode::Function, 5, U'x', M::None}, true},
      {char_key(U'a'), Key{KeyCode::Char, 9, U'a', M::None}, true},
      {function_key(1), function_key(2), false},
      {Key{KeyCode::Media, 1}, Key{KeyCode::Media, 2}, false},
      {Key{KeyCode::ModifierKey, 1}, Key{KeyCode::ModifierKey, 2}, false},
      {key(KeyCode::Enter), key(KeyCode::Enter, M::Shift), false},
      {key(KeyCode::Enter), key(KeyCode::Tab), false},
      {char_key(U'a'), char_key(U'b'), false},
      // A capital is its small letter with Shift; only ASCII letters have that spelling.
      {char_key(U'A', M::Shift), char_key(U'a', M::Shift), true},
      {char_key(U'A'), char_key(U'a', M::Shift), true},
      {char_key(U'A', M::Alt | M::Shift), char_key(U'a', M::Shift | M::Alt), true},
      {char_key(U'A'), char_key(U'a'), false},
      {char_key(U'\u00c9', M::Shift), char_key(U'\u00e9', M::Shift), false},
      {char_key(U'['), char_key(U'{', M::Shift), false},
      // BackTab is Shift+Tab whether or not Shift is reported.
      {key(KeyCode::BackTab, M::Shift), key(KeyCode::BackTab), true},
      {key(KeyCode::BackTab, M::Shift | M::Control), key(KeyCode::BackTab, M::Control), true},
      {key(KeyCode::BackTab), key(KeyCode::Tab, M::Shift), false},
      // A binding names a press.
      {key(KeyCode::Enter), Key{KeyCode::Enter, 0, 0, M::None, KeyKind::Release}, false},
  };
  // An operator that normalised just one side could accept 'A' against Shift+'a' and refuse the
  // reverse, which the second check would catch.
  for (const auto& c : cases) {
    // The message prints the first key's code and character as numbers, enough to look up the row.
    EXPECT_EQ(c.a == c.b, c.equal) << static_cast<int>(c.a.code) << " " << static_cast<uint32_t>(c.a.character);
    EXPECT_EQ(c.b == c.a, c.equal) << static_cast<int>(c.a.code) << " " << static_cast<uint32_t>(c.a.character);
  }
}

}  // namespace
}  // namespace ovix::tui
