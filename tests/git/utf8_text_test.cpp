#include "git/utf8_text.hpp"

#include <gtest/gtest.h>

namespace ovix::git {
namespace {

TEST(Utf8Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace(" \t\n\v\f\r x y \xc2\x85\xc2\xa0\xe3\x80\x80"), "x y");
  EXPECT_EQ(trim_unicode_whitespace("\xe2\x80\xa8" "a" "\xe2\x80\x8a"), "a");
  EXPECT_EQ(trim_unicode_whitespace("\xe2\x80\x8b" "a"), "\xe2\x80\x8b" "a");  // zero-width space is not white space
  // Stepping back from the end never passes what the front already kept.
  EXPECT_EQ(trim_unicode_whitespace(" x\xc2\xa0"), "x");
  EXPECT_EQ(trim_unicode_whitespace(" \x80\x80 "), "\x80\x80");
  EXPECT_EQ(trim_unicode_whitespace("  "), "");
  EXPECT_EQ(trim_unicode_whitespace(""), "");
}

}  // namespace
}  // namespace ovix::git
