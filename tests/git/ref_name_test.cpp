// How names Git keeps as bytes are shown: UTF-8 names as they are, every other one escaped so
// that no two names look alike.
#include "git/ref_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ovix::git {
namespace {

TEST(ShownRefName, EscapesWhatIsNotUtf8AndKeepsNamesApart) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"main", "main"},
      {"feature/caf\xc3\xa9", "feature/caf\xc3\xa9"},  // UTF-8 stays
      {"br-caf\xe9", "br-caf\\xe9"},                   // Latin-1
      {"br-caf\\xe9", "br-caf\\\\xe9"},                // the escape's characters, literally
      {"br-caf\\\xe9", "br-caf\\\\\\xe9"},             // a backslash, then the byte
      {"\xc3\xa9-\xe9", "\\u{e9}-\\xe9"},              // once escaped, escaped whole
      {"a/\x80", "a/\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},  // a sequence cut short
      {"r\\x", "r\\\\x"},
  };
  std::set<std::string> shown;
  for (const Case& c : cases) {
    EXPECT_EQ(shown_ref_name(c.name), c.shown) << testing::PrintToString(c.name);
    shown.insert(shown_ref_name(c.name));
  }
  EXPECT_EQ(shown.size(), std::size(cases));  // every name is told apart
}

}  // namespace
}  // namespace ovix::git
