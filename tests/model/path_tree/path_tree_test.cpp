/*
 * Checks how a flat list of paths becomes ordered folder and file rows, and how each row gets the
 * box-drawing prefix that places it in a tree. Paths go through build_rows; the rows then go to
 * row_prefix, which draws one row from its position in the list, or to row_prefixes, which must
 * give the same text for the whole list at once. Other tests go back from a selected row to the
 * paths it covers. The last one pins two orders that differ: the rows' own order and the display
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "git/path_order.hpp"
#include "model/path_tree/build_rows.hpp"
#include "model/path_tree/row_prefix.hpp"

namespace ovix::model::path_tree {
namespace {

using Paths = std::vector<std::filesystem::path>;

TreeRow folder(const char* path) { return TreeRow{RowKind::Folder, path}; }
TreeRow file(const char* path) { return TreeRow{RowKind::File, path}; }

// Each row drawn as its prefix and path, as a tree renderer would.
std::vector<std::string> drawn(const std::vector<TreeRow>& rows) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.push_back(row_prefix(rows, i, rows[i].path, git::path_depth(rows[i].path.native())) + rows[i].path.native());
  }
  return out;
}

TEST(BuildRows, AddsAncestorFoldersInDisplayOrder) {
  struct Case {
    Paths paths;
    bool keep;
    std::vector<TreeRow> rows;
  };
  // `keep` decides about a path that is also a folder of another path: {"a", "a/b"} gives a folder
  // row and a file row for a when it is true, and only the folder row when it is false. Paths are
  // ordered by whole components, so a/c comes before a-b although "-" is the smaller byte.
  // Repeated files stay repeated.
  const Case cases[] = {
      {{"b.txt", "a/x", "a/y/z"}, false, {folder("a"), file("a/x"), folder("a/y"), file("a/y/z"), file("b.txt")}},
      {{"a", "a/b"}, true, {folder("a"), file("a"), file("a/b")}},
      {{"a", "a/b"}, false, {folder("a"), file("a/b")}},
      {{"a-b", "a/c"}, false, {folder("a"), file("a/c"), file("a-b")}},
      {{"x", "x"}, false, {file("x"), file("x")}},
      {{"d/e/f", "d/e/f/g"}, false, {folder("d"), folder("d/e"), folder("d/e/f"), file("d/e/f/g")}},
      {{}, false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(build_rows(c.paths, c.keep), c.rows);
}

TEST(RowPrefix, DrawsContinuingColumnsOnlyWhereASiblingFollows) {
  EXPECT_EQ(drawn({folder("a"), file("a/x"), file("b.txt")}),
            (std::vector<std::string>{"   ├─ a", "   │  └─ a/x", "   └─ b.txt"}));
  EXPECT_EQ(drawn({folder("a"), folder("a/b"), file("a/b/c"), file("a/d")}),
            (std::vector<std::string>{"   └─ a", "      ├─ a/b", "      │  └─ a/b/c", "      └─ a/d"}));
  // A list that is not in display order: the level of `a` continues because a sibling of `a`
  // sits between the folder row and the row drawn.
  std::vector<TreeRow> shuffled{folder("a"), file("b"), file("a/x")};
  EXPECT_EQ(row_prefix(shuffled, 2, "a/x", 2), "   │  └─ ");
  // Row 0 has b after it at the same level, so it takes the branch sign and not the corner.
  EXPECT_EQ(row_prefix(shuffled, 0, "a", 1), "   ├─ ");
}

TEST(RowPrefix, HasThreeColumnsPerLevel) {
  auto rows = build_rows(Paths{"a/b/c/d", "a/b/e", "f"}, false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t depth = git::path_depth(rows[i].path.native());
    std::string prefix = row_prefix(rows, i, rows[i].path, depth);
    // Box-drawing characters take three bytes each and one column.
    std::size_t columns = 0;
    // In UTF-8 the bytes after the first of a character have the top bits 10. Skipping them counts
    // characters: a row at depth 1 has six, three for the indent and three for the branch.
    for (unsigned char c : prefix) columns += (c & 0xC0) != 0x80;
    EXPECT_EQ(columns, 3 * (depth + 1)) << rows[i].path;
  }
}

TEST(RowPrefixes, DrawTheWholeTreeExactlyAsRowByRow) {
  // The slow reference: it asks row_prefix about every row separately.
  auto row_by_row = [](const std::vector<TreeRow>& rows) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out.push_back(row_prefix(rows, i, rows[i].path, git::path_depth(rows[i].path.native())));
    }
    return out;
  };
  std::vector<std::vector<TreeRow>> lists{
      build_rows(Paths{"b.txt", "a/x", "a/y/z"}, false),
      build_rows(Paths{"a", "a/b", "a/b", "a-b", "a/c/d/e", "a/c/f", "g/h", "g/h/i"}, true),
      build_rows(Paths{"a//b/./c", "a/b/d", "./a/e", "x/", "x/y"}, false),
      // Lists out of display order, where the backward search decides the columns.
      {folder("a"), file("b"), file("a/x")},
      {file("a/x"), folder("a"), file("b"), folder("a"), file("a/y/z"), file("c"), file("a/./y/w")},
      {file(""), folder(""), file("q"), file("")},
      {},
  };
  // Every ordering of a small tree with a repeated folder row and a folder-named file.
  std::vector<TreeRow> small{folder("a"), file("a"), file("a/b"), folder("a/c"), file("a/c/d"), file("e"),
                             folder("a")};
  // next_permutation stops once it reaches the last ordering, so it must start from the sorted one
  // to visit all. The two equal folder rows make it 7! / 2 = 2520 lists.
  std::sort(small.begin(), small.end());
  do {
    lists.push_back(small);
  } while (std::next_permutation(small.begin(), small.end()));

  for (const auto& rows : lists) EXPECT_EQ(row_prefixes(rows), row_by_row(rows));
}

TEST(HasLaterSibling, ComparesParentsAndDepth) {
  std::vector<TreeRow> rows{file("a/x"), file("a/y/z"), file("b/x"), file("c")};
  EXPECT_FALSE(has_later_sibling(rows, 0, "a/x"));  // a/y/z is deeper, b/x has another parent
  // The path passed need not be the row's own. Asking about the ancestor a from row a/x is how a
  // prefix learns whether the column of an outer level continues.
  EXPECT_TRUE(has_later_sibling(rows, 0, "a"));      // c: both without a parent folder
  EXPECT_FALSE(has_later_sibling(rows, 3, "c"));
}

TEST(PathsForRow, FolderRowsSelectTheirSubtree) {
  // ab begins with the same letter as folder a but is not below it, so a plain text prefix test
  // would select too much.
  const Paths paths{"a", "a/b", "ab", "a/c/d"};
  EXPECT_EQ(paths_for_row(paths, folder("a")), (Paths{"a", "a/b", "a/c/d"}));
  // The flagged variant leaves out the path equal to the folder itself and keeps only what lies
  // below it.
  EXPECT_EQ(paths_for_row_flagged(paths, folder("a")), (Paths{"a/b", "a/c/d"}));
  // A file row gives back its own path even if the list does not contain it.
  EXPECT_EQ(paths_for_row(paths, file("zzz")), (Paths{"zzz"}));
  EXPECT_EQ(paths_for_row_flagged(paths, file("a")), (Paths{"a"}));
}

TEST(TreeRowOrder, OwnOrderIsKindFirstAndEqualityIsComponentWise) {
  std::vector<TreeRow> rows{folder("a"), file("a")};
  EXPECT_TRUE(folder("a").is_in(rows));
  EXPECT_FALSE(file("a").is_in(std::vector<TreeRow>{folder("a")}));
  // The standard path comparison tells a/./b from a/b, but rows must treat them as equal.
  EXPECT_TRUE(file("a/./b").is_in(std::vector<TreeRow>{file("a/b")}));
  std::set<TreeRow> set{file("a"), folder("z"), file("a/b"), folder("a-b")};
  EXPECT_EQ(std::vector<TreeRow>(set.begin(), set.end()),
            (std::vector<TreeRow>{folder("a-b"), folder("z"), file("a"), file("a/b")}));
  // On display the path decides first and the kind only breaks ties: folder a, file a, then folder
  // a/b. The set above puts every folder before every file instead.
  EXPECT_TRUE(display_order(folder("a"), file("a")) < 0);
  EXPECT_TRUE(display_order(file("a"), folder("a/b")) < 0);
}

}  // namespace
}  // namespace ovix::model::path_tree
