#include "platform/quoted_text.hpp"

#include <gtest/gtest.h>

namespace ovix::platform {
namespace {

TEST(ShownBytes, UnicodeStaysAndAnyOtherBytesAreEscapedWhole) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.txt", "plain.txt"},
      {"\u00e4 \\ 'q'.txt", "\u00e4 \\ 'q'.txt"},    // UTF-8: exactly as Git printed it
      {"caf\xe9.txt", "caf\\xe9.txt"},               // Latin-1
      {"caf\xe8.txt", "caf\\xe8.txt"},               // a neighbour stays distinct
      {"\u00e4\xe4", "\\u{e4}\\xe4"},                // the letter and the lone byte apart
      {"a\\x\xff\"b'\t", "a\\\\x\\xff\\\"b\\'\\t"},  // no escape can be mistaken for a byte
      {"cut\xe2\x82", "cut\\xe2\\x82"},              // a truncated sequence, byte by byte
      {"Jos\xe9 Garc\xed"
       "a",
       "Jos\\xe9 Garc\\xeda"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown_bytes(in), out) << in;
  EXPECT_EQ(escaped_text("\u00e4\r\n\x1b"), "\\u{e4}\\r\\n\\u{1b}");
}

}  // namespace
}  // namespace ovix::platform
