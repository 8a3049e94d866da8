// The display rows of real Git diffs: acquired from throw-away repositories, syntax prepared and
// intra-line compared as the diff job does, then turned into rows.
#include "diff/render/build_rows.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/prepared_diff.hpp"

namespace ovix::diff::render {
namespace {

using git::diff::DiffTarget;

// Indexed by the numeric value of `RowKind`, so the order here must follow the enumerators. A kind
// added or moved there without a change here prints the wrong name or reads past the end.
constexpr std::array<const char*, 8> kKindNames{"FileHeader", "Message", "HunkHeader",      "Context",
                                                "Added",      "Removed", "NoNewlineMarker", "Notice"};

// An absent number prints as "-", which keeps it distinct from a number that is present and zero.
std::string number(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : "-"; }

// "<Kind> <old> <new> <H|-> |<text>|" per row.
std::vector<std::string> describe(const DiffPresentation& p) {
  // The text leaves out `file`, `ranges` and `spans`, and shows only whether `hunk` is set, not
  // which id it holds. Tests that depend on those check the row directly.
  std::vector<std::string> out;
  for (const DiffRow& row : *p.rows) {
    out.push_back(std::string(kKindNames[static_cast<std::size_t>(row.kind)]) + " " + number(row.old_number) + " " +
                  number(row.new_number) + " " + (row.hunk ? "H" : "-") + " |" + row.text + "|");
  }
  return out;
}

// The options take `intraline` before `whole_file`, the reverse of this function's parameters.
// Both are `bool`, so swapping them would still compile.
DiffPresentation rows_of(const PreparedDiff& prepared, bool whole_file = false, bool intraline = false) {
  return build_diff_rows(prepared.diff, {prepared.key, intraline, whole_file});
}

using Lines = std::vector<std::string>;

TEST(BuildDiffRows, ModifiedFileInPatchMode) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
  // The doubled backslash leaves `\n` for the shell's `printf` to turn into a newline. The same
  // holds for the other `printf` commands here.
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  const PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"a.txt"});
  const DiffPresentation p = rows_of(prepared);
  // A replaced line gives two rows: the removed one has only an old number and the added one only
  // a new number. Context rows have both.
  EXPECT_EQ(describe(p), (Lines{"FileHeader - - - |a.txt \u00b7 modified|", "HunkHeader - - H |Change 1 of 1|",
                                "Context 1 1 H |one|", "Removed 2 - H |two|", "Added - 2 H |2|",
                                "Context 3 3 H |three|"}));
  EXPECT_EQ(p.largest_line_number, 3u);
  EXPECT_EQ(p.options.key, prepared.key);
  // Every row carries its file; the hunk rows carry the hunk's id.
  const auto& file = prepared.diff.files.at(0);
  for (const DiffRow& row : *p.rows) EXPECT_EQ(row.file, file.id);
  EXPECT_EQ((*p.rows)[1].hunk, file.hunks.at(0).id);
}

TEST(BuildDiffRows, RangesAreCopiedOnlyWithTheIntralineOption) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\nvalue = 10\nthree\n", "base");
  repo.sh("printf 'one\\nvalue = 12\\nthree\\n' > a.txt");
  const PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"a.txt"});
  const auto& removed = prepared.diff.files.at(0).hunks.at(0).lines.at(1);
  // Without this the comparison further down could pass with both range lists empty, proving
  // nothing about the copy.
  ASSERT_FALSE(removed.ranges.empty()) << "the intra-line pass marks the changed digit";
  const DiffPresentation without = rows_of(prepared);
  for (const DiffRow& row : *without.rows) EXPECT_TRUE(row.ranges.empty());
  const DiffPresentation with = rows_of(prepared, false, true);
  // Row 3 is that same removed line, because the file header, the hunk header and one context row
  // come before it.
  EXPECT_EQ((*with.rows)[3].ranges, removed.ranges);
  EXPECT_EQ((*with.rows)[3].kind, RowKind::Removed);
}

TEST(BuildDiffRows, SectionHeadingsFollowTheChangeCount) {
  test::GitRepo repo;
  std::string text = "fn main() {\n";
  for (int i = 1; i <= 40; ++i) text += "    line" + std::to_string(i) + "\n";
  text += "}\n";
  repo.commit_file("m.txt", text, "base");
  // The `$` anchors matter: without them `line2` would also match line20 to line29, and the edits
  // would no longer form three separate hunks.
  repo.sh("sed -i -e 's/line2$/changed2/' -e 's/line20$/changed20/' -e 's/line38$/changed38/' m.txt");
  const DiffPresentation p = rows_of(test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"m.txt"}));
  Lines headers;
  for (const DiffRow& row : *p.rows) {
    if (row.kind == RowKind::HunkHeader) headers.push_back(row.text);
  }
  // The first hunk starts at line 1, so Git gives it no heading.
  EXPECT_EQ(headers, (Lines{"Change 1 of 3", "Change 2 of 3 \u00b7 fn main() {", "Change 3 of 3 \u00b7 fn main() {"}));
  EXPECT_EQ(p.largest_line_number, 42u);
}

TEST(BuildDiffRows, WholeFileInterleavesTheSelectedSide) {
  test::GitRepo repo;
  repo.sh("seq 1 10 > n.txt && git add n.txt && git commit -qm base && sed -i 's/^9$/nine/' n.txt");
  const DiffPresentation p = rows_of(test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"n.txt"}), true);
  Lines expected{"FileHeader - - - |n.txt \u00b7 modified|"};
  // These rows lie outside the hunk, hence "-" in place of "H". Inside the hunk the context rows
  // carry "H", even though both sorts have the kind `Context`.
  for (int i = 1; i <= 5; ++i) expected.push_back(fmt::format("Context {0} {0} - |{0}|", i));
  expected.push_back("HunkHeader - - H |Change 1 of 1|");
  for (int i = 6; i <= 8; ++i) expected.push_back(fmt::format("Context {0} {0} H |{0}|", i));
  expected.insert(expected.end(), {"Removed 9 - H |9|", "Added - 9 H |nine|", "Context 10 10 H |10|"});
  EXPECT_EQ(describe(p), expected);
  EXPECT_EQ(p.largest_line_number, 10u);
}

TEST(BuildDiffRows, WholeFileAfterAnInsertionWithoutContext) {
  // "@@ -5,0 +6,2 @@": the zero old count moves the old start to 6, after the insertion the old
  // counter resumes at 6 and the new one at 8.
  test::GitRepo repo;
  repo.sh("seq 1 10 > n.txt && git add n.txt && git commit -qm base && sed -i '5a x\\ny' n.txt");
  // The final 0 asks for no context lines, which is what makes the hunk a pure insertion with an
  // old count of zero.
  const PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"n.txt"}, 0);
  // Everything expected below is worked out from this header, so the test stops here if Git
  // produced another one.
  ASSERT_EQ(prepared.diff.files.at(0).hunks.at(0).header, "@@ -5,0 +6,2 @@");
  Lines expected{"FileHeader - - - |n.txt \u00b7 modified|"};
  for (int i = 1; i <= 5; ++i) expected.push_back(fmt::format("Context {0} {0} - |{0}|", i));
  expected.insert(expected.end(), {"HunkHeader - - H |Change 1 of 1|", "Added - 6 H |x|", "Added - 7 H |y|"});
  for (int i = 6; i <= 10; ++i) expected.push_back(fmt::format("Context {} {} - |{}|", i, i + 2, i));
  EXPECT_EQ(describe(rows_of(prepared, true)), expected);
}

TEST(BuildDiffRows, WholeFileNumbersByStatusAndTheMissingTerminator) {
  test::GitRepo repo;
  // Both changes are staged, so one diff against the index holds a deleted and an added file. The
  // added one ends without a newline.
  repo.sh("printf 'a\\nb\\n' > gone.txt && git add gone.txt && git commit -qm base && git rm -q gone.txt"
          " && printf 'x\\ny' > new.txt && git add new.txt");
  const PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Index{}});
  // The hunks cover both files completely, so whole-file mode adds no rows from the content. The
  // marker here belongs to a hunk and carries "H", unlike the one in the tail case below.
  EXPECT_EQ(describe(rows_of(prepared, true)),
            (Lines{"FileHeader - - - |gone.txt \u00b7 deleted|", "HunkHeader - - H |Change 1 of 1|",
                   "Removed 1 - H |a|", "Removed 2 - H |b|", "FileHeader - - - |new.txt \u00b7 added|",
                   "HunkHeader - - H |Change 1 of 1|", "Added - 1 H |x|", "Added - 2 H |y|",
                   "NoNewlineMarker - - H |\\ No newline at end of file|"}));
  // A whole-file tail whose last line lacks its terminator ends with a marker row of its own.
  repo.sh("git commit -qm next && printf 'p\\nq\\nr\\ns\\nt\\nu\\nv\\nw' > tail.txt && git add tail.txt && "
          "git commit -qm tail && printf 'P\\nq\\nr\\ns\\nt\\nu\\nv\\nw' > tail.txt");
  const DiffPresentation tail =
      rows_of(test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}, {"tail.txt"}, 1), true);
  const auto rows = describe(tail);
  // Guards the index below: with fewer than two rows, `rows.size() - 2` would wrap around to a
  // huge unsigned value.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 2], "Context 8 8 - |w|");
  EXPECT_EQ(rows.back(), "NoNewlineMarker - - - |\\ No newline at end of file|");
}

TEST(BuildDiffRows, MetadataRowsOfRenamesModesAndBinaries) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
  // `git mv` stages the rename, so the diff has to target the index. The content is untouched,
  // which gives 100% similarity and no hunks.
  repo.git("mv a.txt b.txt");
  PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Index{}});
  DiffPresentation p = rows_of(prepared);
  EXPECT_EQ(describe(p), (Lines{"FileHeader - - - |a.txt \u2192 b.txt \u00b7 renamed|",
                                "Message - - - |Similarity 100%|", "Message - - - |No textual hunks|"}));
  // Metadata rows have no line numbers, so the largest stays at zero.
  EXPECT_EQ(p.largest_line_number, 0u);
  // Whole-file mode shows the content and never "No textual hunks".
  EXPECT_EQ(describe(rows_of(prepared, true)).back(), "Context 3 3 - |three|");

  // The rename is committed first, so the mode is the only thing left that differs in the
  // worktree.
  repo.sh("git commit -qm mv && chmod +x b.txt");
  EXPECT_EQ(describe(rows_of(test::prepare_repo_diff(repo, {DiffTarget::Worktree{}}))),
            (Lines{"FileHeader - - - |b.txt \u00b7 mode changed|", "Message - - - |Mode 100644 \u2192 100755|",
                   "Message - - - |No textual hunks|"}));

  // Undoes the mode change, then stages a file with a NUL byte, which makes Git treat it as
  // binary. The binary file is thus the only entry in the index diff.
  repo.sh("git checkout -q b.txt; chmod -x b.txt; printf '\\000\\001' > bin.dat && git add bin.dat");
  prepared = test::prepare_repo_diff(repo, {DiffTarget::Index{}});
  const Lines binary{"FileHeader - - - |bin.dat \u00b7 binary|",
                     "Message - - - |Binary files /dev/null and b/bin.dat differ|"};
  EXPECT_EQ(describe(rows_of(prepared)), binary);
  // Whole-file mode keeps the patch rows and adds the reason for the fallback after them.
  Lines whole = binary;
  whole.push_back(
      "Notice - - - |Whole-file view unavailable: content is unavailable for this diff target; showing patch|");
  EXPECT_EQ(describe(rows_of(prepared, true)), whole);
}

TEST(BuildDiffRows, EmptyDiffsAndTruncationNotices) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\n", "base");
  // The worktree is clean, so the diff has no files and a single message stands in for them. That
  // row belongs to no file.
  PreparedDiff prepared = test::prepare_repo_diff(repo, {DiffTarget::Worktree{}});
  DiffPresentation p = rows_of(prepared);
  EXPECT_EQ(describe(p), (Lines{"Message - - - |No differences for this target|"}));
  EXPECT_FALSE((*p.rows)[0].file);

  // Set by hand on the same empty diff. The notices take the place of the "No differences"
  // message, since a truncated result can't claim that there are none.
  prepared.diff.notices = {{git::diff::TruncationNotice::Kind::PatchTruncated, 4194304},
                           {git::diff::TruncationNotice::Kind::FileListTruncated, 5000}};
  p = rows_of(prepared);
  EXPECT_EQ(describe(p), (Lines{"Notice - - - |\u2026 patch truncated at 4194304 bytes|",
                                "Notice - - - |\u2026 file list truncated at 5000 files|"}));
  EXPECT_FALSE((*p.rows)[0].file);

  // An added empty file: no hunks, no content.
  repo.sh("touch e.txt && git add e.txt");
  // An empty file has no hunks in either mode. Patch mode reports that, while whole-file mode has
  // the complete content and can say that it is empty.
  prepared = test::prepare_repo_diff(repo, {DiffTarget::Index{}});
  EXPECT_EQ(describe(rows_of(prepared)), (Lines{"FileHeader - - - |e.txt \u00b7 added|", "Message - - - |No textual hunks|"}));
  EXPECT_EQ(describe(rows_of(prepared, true)), (Lines{"FileHeader - - - |e.txt \u00b7 added|", "Message - - - |Empty file|"}));
}

TEST(BuildDiffRows, SpecialKindsAndFallbacksOnAParsedFile) {
  // The records of kinds a throw-away repository does not easily produce, set on a real file.
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\n", "base");
  repo.sh("printf 'two\\n' > a.txt");
  // Supplies a real hunk and prepared syntax, which each case copies and then alters.
  const PreparedDiff base = test::prepare_repo_diff(repo, {DiffTarget::Worktree{}});
  using git::diff::SpecialKind;
  using git::diff::SyntaxSide;
  // The submodule case keeps the real new side, so its notice comes from the file kind and not
  // from missing content. `0644` is an octal literal, printed in octal and padded to six digits.
  const struct {
    const char* what;
    std::optional<SpecialKind> special;
    std::optional<SyntaxSide> side;  // replaces the new side; none: the sides are dropped
    Lines tail;                      // the rows after the header, whole-file mode
  } cases[] = {
      {"submodule", SpecialKind{SpecialKind::Submodule{std::nullopt, "abc", true}}, base.diff.files[0].syntax->new_side,
       {"Message - - - |Submodule (none) \u2192 abc (dirty)|",
        "Notice - - - |Whole-file view is unavailable for this file type; showing patch|"}},
      {"combined", SpecialKind{SpecialKind::CombinedMerge{}}, SyntaxSide{SyntaxSide::TooLarge{100}},
       {"Message - - - |Combined merge diff is shown as metadata only|",
        "Notice - - - |Whole-file view unavailable: content exceeds the 100-byte limit; showing patch|"}},
      {"unsupported mode", SpecialKind{SpecialKind::UnsupportedMode{0644}}, SyntaxSide{SyntaxSide::TooManyLines{7}},
       {"Message - - - |Unsupported Git mode 000644; review only|",
        "Notice - - - |Whole-file view unavailable: content exceeds the 7-line limit; showing patch|"}},
      {"not prepared", std::nullopt, std::nullopt,
       {"Notice - - - |Whole-file view unavailable: complete content was not prepared; showing patch|"}},
      {"absent side", std::nullopt, SyntaxSide{SyntaxSide::Absent{}},
       {"Notice - - - |Whole-file view unavailable: the selected side does not exist; showing patch|"}},
      {"unavailable side", std::nullopt, SyntaxSide{SyntaxSide::Unavailable{"cancelled"}},
       {"Notice - - - |Whole-file view unavailable: cancelled; showing patch|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, as the edits below would otherwise carry over into the next one.
    git::diff::ExactDiff diff = base.diff;
    auto& file = diff.files[0];
    file.special = c.special;
    if (c.side) {
      file.syntax->new_side = *c.side;
    } else {
      // Dropping the sides altogether gives "was not prepared", a different reason from a side
      // that was prepared and recorded as absent.
      file.syntax.reset();
    }
    const Lines rows = describe(build_diff_rows(diff, {base.key, false, true}));
    // The status isn't altered, so the header says "modified" for each case, and the hunk rows
    // follow the notice because the view falls back to the patch.
    Lines expected{"FileHeader - - - |a.txt \u00b7 modified|"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    expected.insert(expected.end(), {"HunkHeader - - H |Change 1 of 1|", "Removed 1 - H |one|", "Added - 1 H |two|"});
    EXPECT_EQ(rows, expected);
    if (c.special) {
      // Patch mode: a special file shows its hunks but never "No textual hunks".
      file.hunks.clear();
      // The two rows are the file header and the message for the special kind. A "No textual
      // hunks" row would make it three.
      EXPECT_EQ(describe(build_diff_rows(diff, {base.key, false, false})).size(), 2u);
    }
  }
}

TEST(BuildDiffRows, WholeFileLineNumbersFollowTheStatus) {
  // Byte 2 is the newline. The first entry spans bytes 0 to 2 and the last 3 to 5, ends excluded,
  // so neither row's text includes a terminator.
  const std::string content = "ab\ncd";
  const git::diff::LineEntry first{{{"keyword", 0, 1}}, 0, 2, git::diff::LineEnding::Lf};
  const git::diff::LineEntry last{{}, 3, 5, git::diff::LineEnding::NoNewline};
  const struct {
    git::diff::FileStatus status;
    const char* row;
  } cases[] = {
      {git::diff::FileStatus::Deleted, "Context 7 - - |ab|"},
      {git::diff::FileStatus::Added, "Context - 9 - |ab|"},
      {git::diff::FileStatus::Renamed, "Context 7 9 - |ab|"},
  };
  for (const auto& c : cases) {
    std::vector<DiffRow> rows;
    // Starts between the two line numbers passed in. A deleted file shows only the old number 7,
    // so the value stays 8, while the other statuses show the new number 9 and raise it.
    std::uint32_t largest = 8;
    whole_file_line_row(rows, largest, 5, c.status, content, first, 7, 9, true);
    DiffPresentation p;
    p.rows = std::make_shared<const std::vector<DiffRow>>(rows);
    EXPECT_EQ(describe(p), Lines{c.row});
    EXPECT_EQ(largest, c.status == git::diff::FileStatus::Deleted ? 8u : 9u);
    // `describe` doesn't print the spans or the file id, so they are checked here.
    EXPECT_EQ(rows[0].spans, first.spans);
    EXPECT_EQ(rows[0].file, 5u);
  }
  // One call appends two rows when the entry has no newline: the line itself, then a marker with
  // neither numbers nor a hunk.
  std::vector<DiffRow> rows;
  std::uint32_t largest = 0;
  whole_file_line_row(rows, largest, 5, git::diff::FileStatus::Modified, content, last, 2, 2, true);
  DiffPresentation p;
  p.rows = std::make_shared<const std::vector<DiffRow>>(rows);
  EXPECT_EQ(describe(p), (Lines{"Context 2 2 - |cd|", "NoNewlineMarker - - - |\\ No newline at end of file|"}));
}

TEST(BuildDiffRows, PathTexts) {
  // Built by hand without a repository, so each file has only the fields set here and no hunks.
  git::diff::ExactDiff diff;
  diff.files.resize(3);
  // Neither path is set, which gives the "(unknown path)" text.
  diff.files[0].status = git::diff::FileStatus::Deleted;
  // The literal is split because `\xffd` would be read as one longer hex escape. The byte 0xff
  // isn't valid UTF-8, so the row shows it as the four characters `\xff`.
  diff.files[1].new_path = std::filesystem::path("b\xff" "d.txt");
  diff.files[1].status = git::diff::FileStatus::Added;
  diff.files[2].old_path = "old.txt";
  diff.files[2].new_path = "new.txt";
  diff.files[2].status = git::diff::FileStatus::Copied;  // no similarity: no Similarity row
  const Lines rows = describe(build_diff_rows(diff, {}));
  EXPECT_EQ(rows, (Lines{"FileHeader - - - |(unknown path) \u00b7 deleted|", "Message - - - |No textual hunks|",
                         "FileHeader - - - |b\\xffd.txt \u00b7 added|", "Message - - - |No textual hunks|",
                         "FileHeader - - - |old.txt \u2192 new.txt \u00b7 copied|", "Message - - - |No textual hunks|"}));
}

}  // namespace
}  // namespace ovix::diff::render
