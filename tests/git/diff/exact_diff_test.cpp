// Diff records: status words, and equality where it is not member-wise pointer comparison.
#include <gtest/gtest.h>

#include "git/diff/exact_diff.hpp"

#include <memory>

namespace ovix::git::diff {
namespace {

// The words are compared exactly, including the space in "mode changed".
TEST(DiffRecords, StatusWords) {
  const std::pair<FileStatus, std::string_view> cases[] = {
      {FileStatus::Modified, "modified"}, {FileStatus::Added, "added"},          {FileStatus::Deleted, "deleted"},
      {FileStatus::Renamed, "renamed"},   {FileStatus::Copied, "copied"},        {FileStatus::ModeChanged, "mode changed"},
      {FileStatus::Binary, "binary"},     {FileStatus::Submodule, "submodule"},
  };
  for (const auto& [status, word] : cases) EXPECT_EQ(status_word(status), word);
}

// Each case changes one field of the base request, so a failure names the field that equality
// overlooked. Paths count by spelling and order; std::filesystem::path equality would take
// src//a.rs and src/a.rs as the same.
TEST(DiffRecords, RequestsCompareEveryByte) {
  const DiffRequest base{{"src/a.rs", "b"}, {DiffTarget::Worktree{}}, 3, false};
  struct Case {
    const char* what;
    DiffRequest other;
  };
  const Case different[] = {
      {"a path spelled with a double slash", {{"src//a.rs", "b"}, {DiffTarget::Worktree{}}, 3, false}},
      {"a trailing slash", {{"src/a.rs", "b/"}, {DiffTarget::Worktree{}}, 3, false}},
      {"the paths in another order", {{"b", "src/a.rs"}, {DiffTarget::Worktree{}}, 3, false}},
      {"another target", {{"src/a.rs", "b"}, {DiffTarget::Index{}}, 3, false}},
      {"more context", {{"src/a.rs", "b"}, {DiffTarget::Worktree{}}, 4, false}},
      {"whitespace ignored", {{"src/a.rs", "b"}, {DiffTarget::Worktree{}}, 3, true}},
  };
  EXPECT_EQ(base, (DiffRequest{{"src/a.rs", "b"}, {DiffTarget::Worktree{}}, 3, false}));
  for (const Case& c : different) EXPECT_NE(base, c.other) << c.what;

  const DiffTarget stash{DiffTarget::Stash{stash::StashKey{"r", "r", "p", "d", "s", 0}, "base"}};
  DiffTarget older = stash;
  // Only the ordinal moves from 0 to 1, so two stashes alike in everything else must still differ.
  std::get<DiffTarget::Stash>(older.value).key.ordinal = 1;
  EXPECT_NE(stash, older);
  EXPECT_EQ(stash.kind(), DiffTarget::Kind::Stash);
}

TEST(DiffRecords, SharedPartsCompareByValue) {
  // Every call allocates a new buffer, so two calls with the same text give equal bytes behind
  // different pointers.
  auto bytes = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
  ExactDiff a;
  a.patch = bytes("diff --git a/x b/x\n");
  a.contents.push_back({{ContentState::Text{bytes("old\n")}}, {ContentState::Absent{}}, 7});
  // The copy shares both buffers with a. They are replaced next, since otherwise a plain pointer
  // comparison would pass too.
  ExactDiff b = a;
  b.patch = bytes("diff --git a/x b/x\n");
  b.contents[0].old_side = {ContentState::Text{bytes("old\n")}};
  EXPECT_EQ(a, b) << "separate buffers with equal bytes";

  b.contents[0].old_side = {ContentState::Text{bytes("new\n")}};
  EXPECT_NE(a, b);
  // Copying a again undoes the changed content, which leaves the patch as the only difference in
  // the checks below.
  b = a;
  b.patch = bytes("");
  EXPECT_NE(a, b);
  b.patch = nullptr;
  EXPECT_NE(a, b) << "no patch is not an empty patch";
  a.patch = nullptr;
  EXPECT_EQ(a, b);

  // The line table is shared through a pointer as well, so it gets the same check: a copied vector
  // is equal, and one with another line ending is not, though the text bytes stay the same.
  const auto table = std::make_shared<const std::vector<LineEntry>>(std::vector<LineEntry>{{{}, 0, 3, LineEnding::Lf}});
  SyntaxSide lines{SyntaxSide::Lines{bytes("abc\n"), table}};
  SyntaxSide copied{SyntaxSide::Lines{bytes("abc\n"), std::make_shared<const std::vector<LineEntry>>(*table)}};
  EXPECT_EQ(lines, copied);
  std::get<SyntaxSide::Lines>(copied.value).lines =
      std::make_shared<const std::vector<LineEntry>>(std::vector<LineEntry>{{{}, 0, 3, LineEnding::NoNewline}});
  EXPECT_NE(lines, copied);
}

}  // namespace
}  // namespace ovix::git::diff
