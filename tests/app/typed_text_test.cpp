/*
 * Checks that pop_character shortens a string in place by one whole UTF-8 character and leaves an
 * empty string empty.
 */
#include "app/typed_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace ovix::app {
namespace {

TEST(TypedText, PopCharacterRemovesTheWholeLastCharacter) {
  // The last characters are one, two, three and four bytes long.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"ab", "a"},
      {"a\xc3\xa9", "a"},
      {"\xe2\x82\xac\xe2\x82\xac", "\xe2\x82\xac"},
      {"x\xf0\x9f\x98\x80", "x"},
  };
  for (const auto& [before, after] : cases) {
    std::string text(before);
    pop_character(text);
    EXPECT_EQ(text, after) << testing::PrintToString(before);
  }
}

}  // namespace
}  // namespace ovix::app
