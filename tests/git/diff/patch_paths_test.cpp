// Paths of patch lines: C-quoted tokens, Git's own split of an unquoted header, marker lines with
// their prefixes, tabs and /dev/null, and the UTF-8 rule.
#include <gtest/gtest.h>

#include "git/diff/patch_paths.hpp"

namespace ovix::git::diff {
namespace {

using Path = std::filesystem::path;
using E = PatchParseError;

// Each text is read from position 0. next_path_token moves the position past leading blanks, the
// token and its closing quote, but not past the blank after it, so a second call can go on from
// there.
TEST(PatchPaths, Tokens) {
  struct Case {
    std::string text;
    std::expected<std::string, E> token;
    std::size_t end;  // position after the token
  };
  // Inside quotes a backslash takes one to three octal digits: "\1234" is octal 123, which is 0x53
  // or 'S', and then a plain '4'. Octal 400 is 256, which does not fit in a byte, so it is
  // refused. A backslash as the last character counts as a bad escape, not as a missing quote.
  const Case cases[] = {
      {"a/x b/x", "a/x", 3},
      {"   a/x", "a/x", 6},
      {R"("a/\303\251" b)", "a/\xc3\xa9", 12},
      {R"("\"\\\a\b\f\n\r\t\v")", "\"\\\a\b\f\n\r\t\v", 20},
      {R"("\0\12\101x")", std::string("\0\nAx", 4), 12},
      {R"("\1234")", "S4", 7},  // three digits at most
      {R"("\377")", "\xff", 6},
      {R"("a b" c)", "a b", 5},
      {"", std::unexpected(E::MissingPath), 0},
      {"   ", std::unexpected(E::MissingPath), 3},
      {R"("\400")", std::unexpected(E::InvalidQuotedPathEscape), 0},
      {R"("\q")", std::unexpected(E::InvalidQuotedPathEscape), 0},
      {R"("\8")", std::unexpected(E::InvalidQuotedPathEscape), 0},
      {R"("a\)", std::unexpected(E::InvalidQuotedPathEscape), 0},
      {R"("a/x b/x)", std::unexpected(E::UnterminatedQuotedPath), 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(next_path_token(c.text, pos), c.token) << c.text;
    // The position is compared only after a success, so the end values in the error rows have no
    // effect.
    if (c.token) {
      EXPECT_EQ(pos, c.end) << c.text;
    }
  }
}

TEST(PatchPaths, GitHeaderSplitsAsGitDoes) {
  struct Case {
    std::string rest;
    std::optional<Path> old_path;
    std::optional<Path> new_path;
  };
  // In "a/a b/c b/a b/c" the middle blank is at index 7, and both halves give "a b/c" once their
  // prefixes are gone. When the halves disagree, the first two tokens are taken and the rest is
  // dropped.
  const Case cases[] = {
      {"a/x b/x", "x", "x"},
      {"a/sp/my file b/sp/my file", "sp/my file", "sp/my file"},
      {"a/a b/c b/a b/c", "a b/c", "a b/c"},    // the halves decide, not the first " b/"
      {"a/my file b/your file", "my", "file"},  // different sides: the token rule
      {"a/x b/y", "x", "y"},
      {"x y", "x", "y"},  // no prefixes to remove
      {"a/x b/x trailing", "x", "x"},
      {R"("a/\303\251" "b/\303\251")", "\xc3\xa9", "\xc3\xa9"},
      {R"("a/\377" b/x)", "\xff", "x"},  // not UTF-8: the bytes, as for any other name
      {"a/\xff b/\xff", "\xff", "\xff"},
  };
  for (const auto& c : cases) {
    auto paths = git_header_paths(c.rest);
    ASSERT_TRUE(paths.has_value()) << c.rest;
    EXPECT_EQ(paths->first, c.old_path) << c.rest;
    EXPECT_EQ(paths->second, c.new_path) << c.rest;
  }
  // A header needs two paths: one token alone is as much an error as none, and an error in the
  // second token is passed on.
  EXPECT_EQ(git_header_paths("a/x").error(), E::MissingPath);
  EXPECT_EQ(git_header_paths("").error(), E::MissingPath);
  EXPECT_EQ(git_header_paths(R"(a/x "b/)").error(), E::UnterminatedQuotedPath);
}

TEST(PatchPaths, MarkerLines) {
  struct Case {
    std::string rest;
    std::string_view prefix;
    std::expected<std::optional<Path>, E> path;
  };
  // No path (/dev/null, quoted or not) is a different answer from an empty path. Only the prefix
  // asked for is removed, so "b/x" read with "a/" keeps its "b/".
  const Case cases[] = {
      {"/dev/null", "a/", std::nullopt},
      {R"("/dev/null")", "a/", std::nullopt},
      {"a/x", "a/", Path("x")},
      {"b/x", "b/", Path("x")},
      {"x", "b/", Path("x")},
      {"b/x", "a/", Path("b/x")},
      {"", "a/", Path("")},
      // Git ends a name holding a space with a tab.
      {"a/sp/my file\t", "a/", Path("sp/my file")},
      {"a/x y", "a/", Path("x y")},
      {R"("b/\303\251"	)", "b/", Path("\xc3\xa9")},
      {"a/\xff", "a/", Path("\xff")},
      {R"("a/caf\351")", "a/", Path("caf\xe9")},
      {R"("a/x)", "a/", std::unexpected(E::UnterminatedQuotedPath)},
      {R"("a/\z")", "a/", std::unexpected(E::InvalidQuotedPathEscape)},
  };
  for (const auto& c : cases) EXPECT_EQ(marker_path(c.rest, c.prefix), c.path) << c.rest;
}

TEST(PatchPaths, RenameAndCopyLines) {
  EXPECT_EQ(extended_header_path("sp/my file"), Path("sp/my file"));
  EXPECT_EQ(extended_header_path("a/x"), Path("a/x")) << "no prefix is removed";
  // A quoted name ends at its closing quote and what follows is ignored; an unquoted one runs to
  // the end of the line, blanks included.
  EXPECT_EQ(extended_header_path(R"("\303\251 x" tail)"), Path("\xc3\xa9 x"));
  EXPECT_EQ(extended_header_path("\xc3"), Path("\xc3"));
  EXPECT_EQ(extended_header_path(R"("x)"), std::unexpected(E::UnterminatedQuotedPath));
  EXPECT_EQ(path_from_bytes("\xe2\x86\x92"), Path("\xe2\x86\x92"));
}

}  // namespace
}  // namespace ovix::git::diff
