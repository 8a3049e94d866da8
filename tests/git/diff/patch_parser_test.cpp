// The patch parser on hand-written patches: dispatch, hunk lines and markers, header keywords,
// special files, the file cap, cut output, ids and the exact errors.
#include <gtest/gtest.h>

#include <set>

#include "git/diff/diff_ids.hpp"
#include "git/diff/patch_parser.hpp"
#include "support/patch_text.hpp"

namespace ovix::git::diff {
namespace {

using test::patch_text;

// Paths, target, context lines and the whitespace flag, in that order. The tests share one request
// because it is part of the ids, and equal output must then give equal ids.
const DiffRequest kRequest{{}, {DiffTarget::Worktree{}}, 3, false};

// Success and failure both become text, so a table can compare either one with a plain string. The
// "error: " prefix keeps a failure from looking like a record.
std::string parsed_text(std::string_view output, bool cut = false) {
  auto parsed = parse_patch(output, cut, kRequest);
  if (!parsed) return "error: " + std::string(display(parsed.error()));
  return patch_text(*parsed);
}

// The declared counts do not end a hunk: "+1,4" is followed by five lines on the new side and all
// are kept. The numbers come from two counters. The deletion moves the old one from 1 to 2, and
// four additions move the new one from 1 to 5, so the context line is 2 and 5. Only the last
// carriage return before the line feed belongs to the ending; earlier ones stay in the text.
TEST(PatchParser, LinesKeepTheirBytesAndEndings) {
  const std::string output =
      "diff --git a/x b/x\n"
      "index 0000000..1111111 100644\n"
      "--- a/x\n"
      "+++ b/x\n"
      "@@ -1 +1,4 @@ heading\n"
      "-a\n"
      "+b\n"
      "+c\r\n"
      "+\r\n"
      "+\n"
      " \rd\r\r\n";
  auto parsed = parse_patch(output, false, kRequest);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(patch_text(*parsed),
            "file Modified old=x new=x ids=0000000..1111111 modes=100644,100644 sim=- special=none\n"
            "hunk -1,1 +1,4 ws=0 |@@ -1 +1,4 @@ heading|\n"
            "  del 1 - lf |a|\n"
            "  add - 1 lf |b|\n"
            "  add - 2 crlf |c|\n"
            "  add - 3 crlf ||\n"
            "  add - 4 lf ||\n"
            "  ctx 2 5 crlf |\\x0dd\\x0d|\n");
  const DiffFile& file = parsed->files[0];
  EXPECT_EQ(file.header, "diff --git a/x b/x\nindex 0000000..1111111 100644\n--- a/x\n+++ b/x\n");
  EXPECT_EQ(file.hunks[0].header, "@@ -1 +1,4 @@ heading");
  // The line records drop the leading sign and the ending, so the patch text is where a hunk's
  // exact bytes survive.
  EXPECT_EQ(file.header + file.hunks[0].patch, output) << "every byte lands once in the header or the hunk";
}

TEST(PatchParser, NoNewlineMarkersRewriteTheLineBefore) {
  // A marker belongs to the line just before it: after a deletion it concerns the old side, after
  // an addition the new side. That line was first read as ending in a line feed, and the marker
  // changes its ending to none.
  EXPECT_EQ(parsed_text("diff --git a/x b/x\n@@ -1 +1 @@\n-old\n\\ No newline at end of file\n+new\n"
                        "\\ No newline at end of file\n"),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  del 1 - none |old|\n"
            "  eol - - none old |No newline at end of file|\n"
            "  add - 1 none |new|\n"
            "  eol - - none new |No newline at end of file|\n");
  // Opening a hunk, after context and after another marker: both sides.
  EXPECT_EQ(parsed_text("diff --git a/x b/x\n@@ -1 +1 @@\n\\ No newline at end of file\n x\n"
                        "\\ No newline at end of file\n\\ No newline at end of file"),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  eol - - none both |No newline at end of file|\n"
            "  ctx 1 1 none |x|\n"
            "  eol - - none both |No newline at end of file|\n"
            "  eol - - none both |No newline at end of file|\n");
  // With a carriage return it is no marker: the hunk closes and the line is header text.
  auto parsed = parse_patch("diff --git a/x b/x\n@@ -1 +1 @@\n-a\n\\ No newline at end of file\r\n+b\n", false,
                            kRequest);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(patch_text(*parsed),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  del 1 - lf |a|\n");
  // Once the hunk has closed, "+b" is no longer an addition either. It joins the header even
  // though it starts with a plus sign, and only another "@@" line would open a hunk again.
  EXPECT_EQ(parsed->files[0].header, "diff --git a/x b/x\n\\ No newline at end of file\r\n+b\n");
}

// The same text is parsed twice, as whole and as cut output, because a last line without a line
// feed means different things: the true end of the data, or a line of which the rest is missing.
TEST(PatchParser, LinesOutsideHunks) {
  // Before the first file everything is ignored; an empty line ends a hunk, so the line after it
  // is header text; a last line without a line feed is read unless the output was cut.
  const std::string output =
      "warning: something\n"
      " x\n"
      "diff --git a/x b/x\n"
      "@@ -1,2 +1,2 @@\n"
      " a\n"
      "\n"
      " b\n"
      "@@ -9 +9 @@\n"
      "+partial";
  auto whole = parse_patch(output, false, kRequest);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(patch_text(*whole),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n"
            "hunk -1,2 +1,2 ws=0 |@@ -1,2 +1,2 @@|\n"
            "  ctx 1 1 lf |a|\n"
            "hunk -9,1 +9,1 ws=0 |@@ -9 +9 @@|\n"
            "  add - 9 none |partial|\n");
  // The header collects the empty line and " b" although they came after the first hunk began, so
  // header text need not be contiguous in the output.
  EXPECT_EQ(whole->files[0].header, "diff --git a/x b/x\n\n b\n");
  EXPECT_EQ(whole->files[0].hunks[1].patch, "@@ -9 +9 @@\n+partial");
  auto cut = parse_patch(output, true, kRequest);
  ASSERT_TRUE(cut.has_value());
  // The hunk itself stays, since its header line was complete. Only the unfinished "+partial" is
  // left out, from the lines and from the patch text alike.
  EXPECT_TRUE(cut->files[0].hunks[1].lines.empty());
  EXPECT_EQ(cut->files[0].hunks[1].patch, "@@ -9 +9 @@\n");
  EXPECT_EQ(parsed_text(""), "");
  EXPECT_EQ(parsed_text("diff --git a/x b/x", true), "") << "a cut header line is not read";
}

TEST(PatchParser, HeaderKeywords) {
  // The copy lines replace both names from the "diff --git" line. They have no a/ or b/ prefix, an
  // unquoted name may hold spaces, and a quoted one has its octal escapes turned into bytes. The
  // dissimilarity line does not disturb the 87, and the mode lines do not stop the status from
  // becoming Copied.
  EXPECT_EQ(parsed_text("diff --git a/x b/y\n"
                        "old mode 100644\n"
                        "new mode 100755\n"
                        "similarity index 87%\n"
                        "dissimilarity index 40%\n"
                        "copy from sp/my file\n"
                        "copy to \"\\303\\251\"\n"
                        "index abc..def\n"),
            "file Copied old=sp/my file new=\\xc3\\xa9 ids=abc..def modes=100644,100755 sim=87 special=none\n");
  EXPECT_EQ(parsed_text("diff --git a/x b/x\nnew file mode 100644\nold mode 100644\n"),
            "file Added old=- new=x ids=-..- modes=100644,100644 sim=- special=none\n")
      << "a mode line changes only a Modified status";
  EXPECT_EQ(parsed_text("diff --git a/x b/x\nold mode 100644\nold mode bad\nsimilarity index 300%\n"),
            "file ModeChanged old=x new=x ids=-..- modes=-,- sim=- special=none\n")
      << "an unreadable mode replaces an earlier one";
  // The mode on the index line is ignored because the deletion line has already set the old mode,
  // so 100755 appears on neither side.
  EXPECT_EQ(parsed_text("diff --git a/x b/x\ndeleted file mode 100644\nindex abc..000 100755\n--- a/x\n"
                        "+++ /dev/null\n"),
            "file Deleted old=x new=- ids=abc..000 modes=100644,- sim=- special=none\n");
  EXPECT_EQ(parsed_text("diff --git a/x b/x\ndeleted file mode 100644\nindex e69..000\n"),
            "file Deleted old=x new=- ids=e69..000 modes=100644,- sim=- special=none\n")
      << "an empty deleted file has no marker lines";
  // The last path line read wins: "--- x" replaces the old name that "rename from" gave, while the
  // status stays Renamed.
  EXPECT_EQ(parsed_text("diff --git a/a b/a\nrename from a\nrename to b c\n--- x\n"),
            "file Renamed old=x new=b c ids=-..- modes=-,- sim=- special=none\n");
  EXPECT_EQ(parsed_text("diff --git a/x b/x\nBinary files a/x and b/x differ\n"),
            "file Binary old=x new=x ids=-..- modes=-,- sim=- special=binary:|Binary files a/x and b/x differ|\n");
  EXPECT_EQ(parsed_text("diff --git a/x b/x\nGIT binary patch\nliteral 0\n"),
            "file Binary old=x new=x ids=-..- modes=-,- sim=- special=binary:|GIT binary patch|\n");
  // The keyword must be the whole line. With a trailing space it is plain header text and the file
  // stays Modified.
  EXPECT_EQ(parsed_text("diff --git a/x b/x\nGIT binary patch \n"),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n");
}

// Each case checks which special kind a file ends up with when its mode, its header lines and its
// hunks could each suggest one.
TEST(PatchParser, SpecialFiles) {
  struct Case {
    const char* what;
    std::string output;
    std::string text;
  };
  // In the first case every repeated "-dirty" is stripped, so "B-dirty-dirty" gives commit B and a
  // dirty flag of 1. In the second the context line sets that flag but names no commit, which
  // leaves the old commit empty. Its invalid byte becomes the replacement character in the commit,
  // while the hunk line keeps the byte. Combined headers carry a single name without a/ or b/, so
  // "my file" is taken whole, and text after a closing quote is ignored.
  const Case cases[] = {
      {"a gitlink takes its commits from its hunk lines",
       "diff --git a/s b/s\nindex 1..2 160000\n--- a/s\n+++ b/s\n@@ -1 +1 @@\n-Subproject commit A\n"
       "+Subproject commit B-dirty-dirty\n",
       "file Submodule old=s new=s ids=1..2 modes=160000,160000 sim=- special=submodule:A:B:1\n"
       "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n  del 1 - lf |Subproject commit A|\n"
       "  add - 1 lf |Subproject commit B-dirty-dirty|\n"},
      {"a context line only marks it dirty",
       "diff --git a/s b/s\nnew file mode 160000\n@@ -0,0 +1 @@\n Subproject commit C-dirty\n"
       "+Subproject commit \xff\n",
       "file Submodule old=- new=s ids=-..- modes=-,160000 sim=- special=submodule:-:\\xef\\xbf\\xbd:1\n"
       "hunk -0,0 +1,1 ws=0 |@@ -0,0 +1 @@|\n  ctx 0 1 lf |Subproject commit C-dirty|\n"
       "  add - 2 lf |Subproject commit \\xff|\n"},
      {"a tree is review-only", "diff --git a/d b/d\nnew file mode 040000\n",
       "file Added old=- new=d ids=-..- modes=-,40000 sim=- special=unsupported:40000\n"},
      {"the old mode is looked at first", "diff --git a/d b/d\nold mode 040000\nnew mode 020000\n",
       "file ModeChanged old=d new=d ids=-..- modes=40000,20000 sim=- special=unsupported:40000\n"},
      {"an allowed old mode hands over to the new one", "diff --git a/d b/d\nold mode 120000\nnew mode 020000\n",
       "file ModeChanged old=d new=d ids=-..- modes=120000,20000 sim=- special=unsupported:20000\n"},
      {"a binary file keeps its kind", "diff --git a/d b/d\nnew file mode 100600\nBinary files a and b differ\n",
       "file Binary old=- new=d ids=-..- modes=-,100600 sim=- special=binary:|Binary files a and b differ|\n"},
      {"a combined diff is metadata", "diff --cc my file\nindex a,b..c\n@@@ -1,1 -1,1 +1,1 @@@\n- a\n +b\n",
       "file Modified old=my file new=my file ids=a,b..c modes=-,- sim=- special=combined\n"},
      {"the other combined header, quoted", "diff --combined \"\\303\\251\" x\n",
       "file Modified old=\\xc3\\xa9 new=\\xc3\\xa9 ids=-..- modes=-,- sim=- special=combined\n"},
      {"a combined hunk closes an open hunk and replaces the binary kind",
       "diff --git a/x b/x\nBinary files differ\n@@ -1 +1 @@\n-a\n@@@ -1 -1 +1 @@@\n++b\n",
       "file Binary old=x new=x ids=-..- modes=-,- sim=- special=combined\n"
       "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n  del 1 - lf |a|\n"},
  };
  // The cases run through one loop without stopping at the first failure, and the label tells
  // which rule broke.
  for (const Case& c : cases) EXPECT_EQ(parsed_text(c.output), c.text) << c.what;

  auto combined = parse_patch("diff --cc f\n@@@ -1 -1 +1 @@@\n- a\n", false, kRequest);
  ASSERT_TRUE(combined.has_value());
  // The "@@@" line is in neither the header nor a hunk, so the records of a combined diff do not
  // add up to the input again.
  EXPECT_EQ(combined->files[0].header, "diff --cc f\n- a\n") << "combined hunk lines are header text";
}

// Line counters stay at 4294967295 instead of wrapping to 0. The old side counts 4294967294, then
// 4294967295, and the deletion after that repeats the largest number. The new side starts there
// and never moves.
TEST(PatchParser, CountersStopAtTheLargestNumber) {
  EXPECT_EQ(parsed_text("diff --git a/x b/x\n@@ -4294967294 +4294967295 @@\n a\n b\n-c\n+d\n"),
            "file Modified old=x new=x ids=-..- modes=-,- sim=- special=none\n"
            "hunk -4294967294,1 +4294967295,1 ws=0 |@@ -4294967294 +4294967295 @@|\n"
            "  ctx 4294967294 4294967295 lf |a|\n"
            "  ctx 4294967295 4294967295 lf |b|\n"
            "  del 4294967295 - lf |c|\n"
            "  add - 4294967295 lf |d|\n");
}

// Builds count small files named f1, f2 and so on, each with one hunk. The loop starts at 1, so
// the default bad_after of 0 matches no file and adds no broken header.
std::string many_files(int count, int bad_after = 0) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "diff --git a/f" + std::to_string(i) + " b/f" + std::to_string(i) + "\n@@ -1 +1 @@\n-a\n+b\n";
    if (i == bad_after) out += "@@ bad @@\n";
  }
  return out;
}

// The cap limits what is kept, not what is read. With 200 files the last one kept is f128 and
// dropped is set; exactly 128 files leave it unset.
TEST(PatchParser, KeepsTheFirst128FilesAndParsesTheRest) {
  auto parsed = parse_patch(many_files(200), false, kRequest);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->files.size(), 128u);
  EXPECT_TRUE(parsed->dropped);
  EXPECT_EQ(parsed->files.back().new_path, std::filesystem::path("f128"));
  auto exactly = parse_patch(many_files(128), false, kRequest);
  EXPECT_FALSE(exactly->dropped);
  // File 150 lies beyond the cap, yet its broken hunk header fails the whole parse. An error is
  // therefore never hidden by the files being dropped.
  EXPECT_EQ(parse_patch(many_files(200, 150), false, kRequest), std::unexpected(PatchParseError::MalformedHunkHeader));
}

// An error replaces the whole result, even when earlier lines were good. Text before the first
// file is ignored, but a hunk line there is an error for both "@@" and "@@@". The escape \400 is
// octal for 256, one more than a byte can hold, and \q is not an escape at all.
TEST(PatchParser, ErrorsAreExact) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"@@ -1 +1 @@\n", "patch hunk appeared before a file header"},
      {"junk\n@@@ -1 -1 +1 @@@\n", "patch hunk appeared before a file header"},
      {"diff --git a/x b/x\n@@ -1,2 +1,2\n", "malformed hunk header"},
      {"diff --git a/x b/x\n@@ \n", "malformed hunk header"},
      {"diff --git a/x\n", "diff header is missing a path"},
      {"diff --git \n", "diff header is missing a path"},
      {"diff --git \"a/\\q\" b/x\n", "invalid quoted-path escape"},
      {"diff --git a/x b/x\nrename to \"\\400\"\n", "invalid quoted-path escape"},
      {"diff --git \"a/x b/x\n", "unterminated quoted path"},
      {"diff --git a/x b/x\n+++ \"b/x\n", "unterminated quoted path"},
  };
  for (const auto& [output, text] : cases) EXPECT_EQ(parsed_text(output), "error: " + std::string(text)) << output;
}

// Flattens the ids in reading order, each file's id followed by those of its hunks. For a patch
// starting with one file, index 0 is the file and index 1 its first hunk. A failed parse makes
// value() throw, which fails the calling test.
std::vector<std::uint64_t> ids_of(const DiffRequest& request, std::string_view output) {
  auto parsed = parse_patch(output, false, request);
  std::vector<std::uint64_t> ids;
  for (const auto& file : parsed.value().files) {
    ids.push_back(file.id);
    for (const auto& hunk : file.hunks) ids.push_back(hunk.id);
  }
  return ids;
}

// Ids must be the same on every run for the same request and output, yet differ between any two
// records of a patch. The sample makes that hard: both files share object ids, and x and y have
// hunks with identical headers and lines.
TEST(PatchParser, IdsRepeatAndTellThingsApart) {
  const std::string output =
      "diff --git a/x b/x\nindex 1..2 100644\n@@ -1 +1 @@\n-a\n+b\n@@ -5 +5 @@\n-a\n+b\n"
      "diff --git a/y b/y\nindex 1..2 100644\n@@ -1 +1 @@\n-a\n+b\n";
  const auto ids = ids_of(kRequest, output);
  // Two files and three hunks make five ids. The fixed size also guards the indexing below.
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids_of(kRequest, output), ids);
  // A set drops duplicates, so equal sizes mean that no two ids collide. The first hunks of x and
  // y can differ only through their file, which shows that the file counts in a hunk's id.
  EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), ids.size()) << "every id differs";
  // Hunk lines are not part of a hunk's id, so a hunk is found again after its text changed.
  EXPECT_EQ(ids_of(kRequest, "diff --git a/x b/x\nindex 1..2 100644\n@@ -1 +1 @@\n-z\n+z\n@@ -5 +5 @@\n-a\n+b\n"
                             "diff --git a/y b/y\nindex 1..2 100644\n@@ -1 +1 @@\n-a\n+b\n"),
            ids);
  DiffRequest whitespace = kRequest;
  whitespace.ignore_whitespace = true;
  const auto ws_ids = ids_of(whitespace, output);
  // The whitespace flag alone changes every id, so a record from one view cannot be mistaken for
  // the same place in the other.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_NE(ws_ids[i], ids[i]) << i;
  // The object ids count for the file, the header line for the hunk.
  EXPECT_NE(ids_of(kRequest, "diff --git a/x b/x\nindex 1..3 100644\n")[0], ids[0]);
  EXPECT_NE(ids_of(kRequest, "diff --git a/x b/x\nindex 1..2 100644\n@@ -1 +1 @@ f\n")[1], ids[1]);
  // "-1,1" and "-1" mean the same range, yet the ids differ, because the header's text is what
  // counts and not the parsed numbers.
  EXPECT_NE(ids_of(kRequest, "diff --git a/x b/x\nindex 1..2 100644\n@@ -1,1 +1 @@\n")[1], ids[1]);
  // A path line after a hunk still counts: every id can be computed again from the records.
  auto late = parse_patch("diff --git a/x b/x\n@@ -1 +1 @@\n-a\n\n+++ b/z\n", false, kRequest).value();
  // The empty line closed the hunk, so "+++ b/z" is read as a path line and replaces the new name
  // x after the hunk was already recorded.
  EXPECT_EQ(late.files[0].new_path, std::filesystem::path("z"));
  // Computing the hunk's id from the finished record must give the stored value. An id fixed when
  // the hunk was opened would still be based on the name x and would not match.
  EXPECT_EQ(late.files[0].hunks[0].id, hunk_id(request_hasher(kRequest), late.files[0], late.files[0].hunks[0]));
}

}  // namespace
}  // namespace ovix::git::diff
