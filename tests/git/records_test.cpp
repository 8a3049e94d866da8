/*
 * Checks two splitters of raw bytes: split_nul_fields keeps empty fields, so one NUL alone gives
 * two, while split_record_lines drops empty lines.
 */
#include "git/records.hpp"

#include <gtest/gtest.h>

namespace ovix::git {
namespace {

using Pieces = std::vector<std::string_view>;
using namespace std::string_view_literals;

TEST(Records, NulFields) {
  struct Case {
    std::string_view bytes;
    Pieces fields;
  } cases[] = {
      {"a\0b\0"sv, {"a", "b", ""}},
      {"a\0b"sv, {"a", "b"}},
      {""sv, {""}},
      {"\0"sv, {"", ""}},
      {"\0\0x"sv, {"", "", "x"}},
      {"a\nb\r\0c"sv, {"a\nb\r", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_nul_fields(c.bytes), c.fields);
}

TEST(Records, LineRecords) {
  // One CR goes with its LF, so "x\r\r\n" keeps a CR. A NUL is ordinary data here.
  struct Case {
    std::string_view bytes;
    Pieces records;
  } cases[] = {
      {"x\r\n\r\ny", {"x", "y"}},
      {"x\r\r\n", {"x\r"}},
      {"a\nb", {"a", "b"}},
      {"a\n\n\nb\n", {"a", "b"}},
      {"", {}},
      {"\n\r\n\r", {}},
      {"a\0b\nc"sv, {"a\0b"sv, "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_record_lines(c.bytes), c.records);
}

}  // namespace
}  // namespace ovix::git
