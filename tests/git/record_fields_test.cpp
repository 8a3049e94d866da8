/*
 * Checks the readers that turn raw record fields into object ids, parent lists, changed paths and
 * text. A bad field comes back as a malformed error with a fixed message, which failure extracts
 * for comparison. The history and stash readers report bad UTF-8 in different words and split
 * parent lists by different rules.
 */
#include "git/record_fields.hpp"

#include <gtest/gtest.h>

#include "git/history/history_fields.hpp"
#include "git/stash/stash_fields.hpp"

namespace ovix::git {
namespace {

const std::string kId40 = "0123456789abcdef0123456789abcdef01234567";
// Adds 24 digits to the 40, with upper and lower case mixed.
const std::string kId64 = kId40 + "89ABCDEF0123456789abcdef";

// The error's fixed text, or "" when the reader succeeded.
template <typename T>
std::string failure(const std::expected<T, GitReadError>& r) {
  if (r) return "";
  EXPECT_TRUE(r.error().is_malformed());
  return std::string(std::get<GitReadError::Malformed>(r.error().value).message);
}

// An id must have 40 or 64 hex digits; the cases with 39 digits, a "g" or a trailing space fail
// with the same message.
TEST(RecordFields, ObjectIds) {
  struct Case {
    std::string field;
    std::string error;
  } cases[] = {
      {kId40, ""},
      {kId64, ""},
      {"ABCDEF" + kId40.substr(6), ""},
      {kId40.substr(1), "object ID was not hexadecimal"},
      {kId40.substr(1) + "g", "object ID was not hexadecimal"},
      {"", "object ID was not hexadecimal"},
      {kId40 + " ", "object ID was not hexadecimal"},
      {kId40 + "\xff", "ref field was not UTF-8"},  // UTF-8 is checked first
  };
  for (const auto& c : cases) {
    auto id = object_id_field(c.field, kRefFieldNotUtf8);
    EXPECT_EQ(failure(id), c.error) << c.field;
    if (id) {
      EXPECT_EQ(*id, c.field);  // the case is kept as printed
    }
  }
  // These bytes are an overlong form of NUL, and those on the next line encode a surrogate; UTF-8
  // forbids both.
  EXPECT_EQ(failure(history::object_id_field("\xc0\x80")), "text field was not UTF-8");
  EXPECT_EQ(failure(stash::object_id_field("\xed\xa0\x80")), "stash field was not UTF-8");
}

TEST(RecordFields, HistoryParents) {
  using Ids = std::vector<std::string>;
  EXPECT_EQ(*history::parent_ids(""), Ids{});
  EXPECT_EQ(*history::parent_ids(kId40), Ids{kId40});
  EXPECT_EQ(*history::parent_ids(kId40 + " " + kId64), (Ids{kId40, kId64}));
  // History parents are split at each single space, so a doubled, leading or trailing space leaves
  // an empty id, which is refused.
  for (const std::string& bad : {kId40 + "  " + kId40, kId40 + " ", " " + kId40, std::string(" ")}) {
    EXPECT_EQ(failure(history::parent_ids(bad)), "object ID was not hexadecimal") << bad;
  }
  EXPECT_EQ(failure(history::parent_ids(kId40 + "\t" + kId40)), "object ID was not hexadecimal");
}

TEST(RecordFields, StashParents) {
  using Ids = std::vector<std::string>;
  EXPECT_EQ(*stash::parent_ids(""), Ids{});
  EXPECT_EQ(*stash::parent_ids(kId40 + "  " + kId64), (Ids{kId40, kId64}));
  // Stash parents are split at runs of white space, and white space at either end is ignored.
  EXPECT_EQ(*stash::parent_ids(kId40 + "\t" + kId40 + "\n"), (Ids{kId40, kId40}));
  EXPECT_EQ(*stash::parent_ids("\f\r " + kId40 + " \r"), Ids{kId40});
  EXPECT_EQ(failure(stash::parent_ids(kId40 + " abc")), "object ID was not hexadecimal");
  EXPECT_EQ(failure(stash::parent_ids(kId40 + " \x80")), "stash field was not UTF-8");
}

TEST(RecordFields, ChangedPaths) {
  using namespace std::string_view_literals;
  // Empty pieces between NULs are dropped, and a path that is not UTF-8 keeps its bytes. The sv
  // suffix keeps the literal from ending at its first NUL.
  EXPECT_EQ(history::collect_changed_paths("a.txt\0\0dir/b c\0\xc3\xa9\0caf\xe9\0"sv),
            (std::vector<std::filesystem::path>{"a.txt", "dir/b c", "\xc3\xa9", "caf\xe9"}));
  EXPECT_EQ(history::collect_changed_paths("").size(), 0u);
}

TEST(RecordFields, TextFields) {
  EXPECT_EQ(*text_field("subject \xe2\x9c\x93", kTextFieldNotUtf8), "subject \xe2\x9c\x93");
  // The field stops after two bytes of a three-byte character.
  EXPECT_EQ(failure(text_field("\xe2\x9c", kStashFieldNotUtf8)), "stash field was not UTF-8");
}

}  // namespace
}  // namespace ovix::git
