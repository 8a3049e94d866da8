// Syntax preparation of hand-built diffs through the real grammars: which spans each patch line
// takes, the sides' line tables and each file's status.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "diff/syntax/line_table.hpp"
#include "diff/syntax/prepare_diff_syntax.hpp"
#include "git/diff/patch_parser.hpp"

namespace ovix::diff::syntax {
namespace {

using git::diff::ContentState;
using git::diff::DiffFile;
using git::diff::DiffLine;
using git::diff::DiffRequest;
using git::diff::DiffTarget;
using git::diff::ExactDiff;
using git::diff::FileContents;
using git::diff::FileSyntaxStatus;
using git::diff::LineEnding;
using git::diff::LineKind;
using git::diff::LineSpan;
using git::diff::SyntaxNotice;
using git::diff::SyntaxSide;

// parsed() copies this key's request into the diff and prepare() hands over the whole key, so a
// parsed diff and the key it is prepared under name the same request.
DiffCacheKey request_key() { return {"/repo", DiffRequest{{}, {DiffTarget::Worktree{}}, 3, false}, 7}; }

// The files of a patch in Git's format, with no contents yet.
ExactDiff parsed(std::string_view patch) {
  ExactDiff diff;
  diff.request = request_key().request;
  auto files = git::diff::parse_patch(patch, false, diff.request);
  // A patch that does not parse is recorded as a failure but does not stop the test, and the diff
  // comes back with no files. Tests that index files[0] depend on their patch being well formed.
  EXPECT_TRUE(files) << (files ? "" : git::diff::display(files.error()));
  if (files) diff.files = std::move(files->files);
  return diff;
}

// The bytes sit behind a shared pointer to const, so copies of a content state share one buffer.
// The cache key test relies on this to check that a prepared side points at the same bytes.
ContentState text(std::string bytes) { return {ContentState::Text{std::make_shared<const std::string>(std::move(bytes))}}; }

// Gives file `index` these contents.
void set_contents(ExactDiff& diff, std::size_t index, ContentState old_side, ContentState new_side) {
  // Contents run parallel to the files by index, so the vector is sized first; entries of files
  // not given contents stay default-constructed.
  diff.contents.resize(diff.files.size());
  diff.contents[index] = {std::move(old_side), std::move(new_side), diff.files[index].id};
}

PreparedSyntax prepare(ExactDiff diff) {
  // Copied out before the diff is moved into the call, since a moved-from diff could no longer
  // supply its contents. Text copies share their bytes, so this stays cheap for large files.
  const std::vector<FileContents> contents = diff.contents;
  auto prepared = prepare_diff_syntax(std::move(diff), contents, request_key(), platform::CancelToken());
  EXPECT_TRUE(prepared) << prepared.error().display();
  return prepared ? std::move(*prepared) : PreparedSyntax{};
}

// Flattens the hunks into one list in patch order, so index 0 is the first line below the first @@
// header. The pointers refer into the file, which must outlive them and keep its hunks unchanged.
std::vector<const DiffLine*> lines_of(const DiffFile& file) {
  std::vector<const DiffLine*> out;
  for (const auto& hunk : file.hunks) {
    for (const auto& line : hunk.lines) out.push_back(&line);
  }
  return out;
}

// Writes the first span as name@start-end, in byte offsets with an exclusive end, or "-" when the
// line has none. A Rust line that starts with let gives keyword@0-3.
std::string first_span(const DiffLine& line) {
  if (line.spans.empty()) return "-";
  const LineSpan& s = line.spans.front();
  return s.name + "@" + std::to_string(s.start) + "-" + std::to_string(s.end);
}

const std::vector<git::diff::LineEntry>& table(const SyntaxSide& side) {
  // The table is returned by reference, so the empty fallback has to outlive the call.
  static const std::vector<git::diff::LineEntry> none;
  const auto* lines = std::get_if<SyntaxSide::Lines>(&side.value);
  EXPECT_NE(lines, nullptr) << "side kind " << static_cast<int>(side.kind());
  return lines ? *lines->lines : none;
}

FileSyntaxStatus unhighlighted(std::vector<SyntaxNotice> notices) {
  return {FileSyntaxStatus::Unhighlighted{std::move(notices)}};
}

constexpr std::string_view kCrLfPatch =
    "diff --git a/m.rs b/m.rs\n--- a/m.rs\n+++ b/m.rs\n"
    "@@ -1,2 +1,2 @@\n fn a() {}\r\n-let x = 1;\r\n+let y = 2;\r\n";

TEST(PrepareDiffSyntax, CrLfContentMatchesItsPatchLines) {
  ExactDiff diff = parsed(kCrLfPatch);
  ASSERT_EQ(diff.files.size(), 1u);
  set_contents(diff, 0, text("fn a() {}\r\nlet x = 1;\r\n"), text("fn a() {}\r\nlet y = 2;\r\n"));
  const PreparedSyntax prepared = prepare(std::move(diff));
  const DiffFile& file = prepared.diff.files[0];
  EXPECT_EQ(file.syntax_state, (FileSyntaxStatus{FileSyntaxStatus::Highlighted{git::diff::Language::Rust}}));
  EXPECT_EQ(file.language, git::diff::Language::Rust);
  const auto lines = lines_of(file);
  ASSERT_EQ(lines.size(), 3u);
  // Offsets count from the start of the line's text, without the patch's leading space, - or +: fn
  // covers 0-2 and let covers 0-3.
  EXPECT_EQ(first_span(*lines[0]), "keyword@0-2");
  EXPECT_EQ(first_span(*lines[1]), "keyword@0-3");
  EXPECT_EQ(first_span(*lines[2]), "keyword@0-3");
  for (const auto* side : {&file.syntax->old_side, &file.syntax->new_side}) {
    const auto& entries = table(*side);
    ASSERT_EQ(entries.size(), 2u);
    // `fn a() {}` is nine bytes, so an end of 9 stops just before the \r at offset 9.
    EXPECT_EQ(entries[0].end, 9u) << "the terminator is not part of the line";
    EXPECT_EQ(entries[0].ending, LineEnding::CrLf);
    EXPECT_EQ(entries[1].ending, LineEnding::CrLf);
    EXPECT_FALSE(entries[1].spans.empty());
  }
}

TEST(PrepareDiffSyntax, AContextLineTakesTheNewSidesSpansWhenItMatchesElseTheOldSides) {
  // Old line 2 lies inside a block comment; new line 1 is code.
  constexpr std::string_view patch = "diff --git a/m.rs b/m.rs\n--- a/m.rs\n+++ b/m.rs\n@@ -2 +1 @@\n let a = 1;\n";
  // The doubled space in `let  a = 1;` makes that side differ from the patch line and rules it
  // out. `let a = 1;` is ten bytes, so comment@0-10 covers the whole line. In the last row the old
  // content has one line and the new has none, so neither line number exists.
  struct Case {
    std::string old_content;
    std::string new_content;
    std::string spans;
  };
  const Case cases[] = {
      {"/*\nlet a = 1;\n*/\n", "let a = 1;\n", "keyword@0-3"},    // both match: the new side's
      {"/*\nlet a = 1;\n*/\n", "let  a = 1;\n", "comment@0-10"},  // only the old side matches
      {"/*\nlet  a = 1;\n*/\n", "let a = 1;\n", "keyword@0-3"},   // only the new side matches
      {"/*\nlet  a = 1;\n*/\n", "let  a = 1;\n", "-"},            // neither
      {"/*\n", "", "-"},                                          // numbers past the contents
  };
  for (const Case& c : cases) {
    ExactDiff diff = parsed(patch);
    set_contents(diff, 0, text(c.old_content), text(c.new_content));
    const PreparedSyntax prepared = prepare(std::move(diff));
    EXPECT_EQ(first_span(*lines_of(prepared.diff.files[0])[0]), c.spans) << c.old_content << " | " << c.new_content;
  }
}

// The parser keeps each marker as a line of its own, which gives removed, marker, added, marker.
// The marker in between must not disturb the match of the added line after it.
TEST(PrepareDiffSyntax, MarkerLinesTakeNoSpans) {
  ExactDiff diff = parsed(
      "diff --git a/m.rs b/m.rs\n--- a/m.rs\n+++ b/m.rs\n@@ -1 +1 @@\n-fn a() {}\n\\ No newline at end of file\n"
      "+fn b() {}\n\\ No newline at end of file\n");
  set_contents(diff, 0, text("fn a() {}"), text("fn b() {}"));
  const PreparedSyntax prepared = prepare(std::move(diff));
  const auto lines = lines_of(prepared.diff.files[0]);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(first_span(*lines[0]), "keyword@0-2");
  EXPECT_EQ(lines[1]->kind, LineKind::NoNewlineMarker);
  EXPECT_TRUE(lines[1]->spans.empty());
  EXPECT_EQ(first_span(*lines[2]), "keyword@0-2");
  EXPECT_TRUE(lines[3]->spans.empty());
  // The new content stops without a newline, as its marker says, so its single table entry records
  // NoNewline.
  EXPECT_EQ(table(prepared.diff.files[0].syntax->new_side)[0].ending, LineEnding::NoNewline);
}

// An added file of four comment lines whose new content was too large to acquire.
ExactDiff added_too_large(std::size_t last_line_length) {
  ExactDiff diff;
  DiffFile& file = diff.files.emplace_back();
  file.new_path = "big.rs";
  file.status = git::diff::FileStatus::Added;
  // The contents entry below carries the same id, as set_contents arranges for parsed files.
  file.id = 5;
  auto& hunk = file.hunks.emplace_back();
  for (std::uint32_t n = 1; n <= 4; ++n) {
    // Three lines stay at 65,535 bytes and the fourth takes the caller's length, so one byte there
    // can move the joined text across the limit.
    const std::size_t length = n == 4 ? last_line_length : 65'535;
    DiffLine& line = hunk.lines.emplace_back();
    // The two slashes count towards the length, so last_line_length must be at least 2 for the
    // unsigned subtraction to hold.
    line.text = "//" + std::string(length - 2, 'c');
    line.new_number = n;
    line.kind = LineKind::Added;
  }
  diff.contents = {{{ContentState::Absent{}}, {ContentState::TooLarge{1'048'576}}, 5}};
  return diff;
}

TEST(PrepareDiffSyntax, PatchLinesOfATooLargeSideAreHighlightedUpToTheLimitWithNewlines) {
  // Four lines of 65,535 bytes and their newlines make exactly 262,144 bytes.
  const PreparedSyntax at_limit = prepare(added_too_large(65'535));
  const DiffFile& file = at_limit.diff.files[0];
  EXPECT_EQ(file.syntax_state, (FileSyntaxStatus{FileSyntaxStatus::HighlightedFromPatch{git::diff::Language::Rust}}));
  // The patch lines are joined for highlighting, yet each line's span is counted from its own
  // start.
  for (const DiffLine* line : lines_of(file)) EXPECT_EQ(line->spans, (std::vector<LineSpan>{{"comment", 0, 65'535}}));
  EXPECT_EQ(file.syntax->old_side, (SyntaxSide{SyntaxSide::Absent{}}));
  EXPECT_EQ(file.syntax->new_side, (SyntaxSide{SyntaxSide::TooLarge{1'048'576}}));

  // One more byte on the last line makes 3 x 65,536 + 65,537 = 262,145 bytes, one over the limit.
  // The lines then stay plain, and the notice repeats the number held by the TooLarge state.
  const PreparedSyntax over = prepare(added_too_large(65'536));
  EXPECT_EQ(over.diff.files[0].syntax_state, unhighlighted({{SyntaxNotice::SideTooLarge{1'048'576}}}));
  for (const DiffLine* line : lines_of(over.diff.files[0])) EXPECT_TRUE(line->spans.empty());
}

// The old side is highlighted from its full content and the new side from joined patch lines. The
// weaker source decides the file's status.
TEST(PrepareDiffSyntax, OneSideFromItsPatchLinesMakesTheFileHighlightedFromPatch) {
  ExactDiff diff = parsed(kCrLfPatch);
  set_contents(diff, 0, text("fn a() {}\r\nlet x = 1;\r\n"), {ContentState::TooLarge{9}});
  const PreparedSyntax prepared = prepare(std::move(diff));
  const DiffFile& file = prepared.diff.files[0];
  EXPECT_EQ(file.syntax_state, (FileSyntaxStatus{FileSyntaxStatus::HighlightedFromPatch{git::diff::Language::Rust}}));
  const auto lines = lines_of(file);
  EXPECT_EQ(first_span(*lines[1]), "keyword@0-3") << "the removed line from the old content";
  EXPECT_EQ(first_span(*lines[2]), "keyword@0-3") << "the added line from the joined patch lines";
  EXPECT_EQ(table(file.syntax->old_side).size(), 2u);
}

TEST(PrepareDiffSyntax, StatusesAndNoticesInOrder) {
  const std::string patch_of = "diff --git a/{0} b/{0}\n--- a/{0}\n+++ b/{0}\n@@ -1 +1 @@\n-a = 1\n+a = 2\n";
  auto patch = [&](std::string path) {
    std::string out = patch_of;
    // The search starts again after each replacement and ends when no {0} is left, so a path must
    // not contain {0} itself.
    for (std::size_t at; (at = out.find("{0}")) != std::string::npos;) out.replace(at, 3, path);
    return out;
  };
  const SyntaxSide not_acquired{SyntaxSide::Unavailable{"content was not acquired"}};
  struct Case {
    std::string path;
    // With nullopt, set_contents is not called and diff.contents stays empty, which differs from
    // an entry whose state says the content is missing.
    std::optional<std::pair<ContentState, ContentState>> contents;
    FileSyntaxStatus status;
    std::string old_side;  // "lines", "absent", "unavailable" or "too-large"
    std::string new_side;
  };
  // A file with no language gets a single notice, while problems of the sides give one notice
  // each, old side first. Line tables do not depend on highlighting, so text that is not UTF-8 or
  // that the Ini parser refuses still leaves "lines". When the new side is highlighted, an absent
  // or unavailable old side adds no notice and does not lower the status.
  const Case cases[] = {
      {"notes.txt", std::pair{text("a = 1\n"), text("a = 2\n")}, unhighlighted({{SyntaxNotice::NoLanguage{}}}),
       "lines", "lines"},
      {"notes.txt", std::nullopt, unhighlighted({{SyntaxNotice::NoLanguage{}}}), "unavailable", "unavailable"},
      {"m.py", std::nullopt,
       unhighlighted({{SyntaxNotice::OldSideUnavailable{}}, {SyntaxNotice::NewSideUnavailable{}}}), "unavailable",
       "unavailable"},
      {"m.py", std::pair{text("a = \xE9\n"), text("a = 2\xFF\n")},
       unhighlighted({{SyntaxNotice::NotUtf8{}}, {SyntaxNotice::NotUtf8{}}}), "lines", "lines"},
      {"m.ini", std::pair{text("a = 1\n"), text("a = 2\n")},
       unhighlighted({{SyntaxNotice::Failed{"the Ini parser rejected its bundled grammar"}},
                      {SyntaxNotice::Failed{"the Ini parser rejected its bundled grammar"}}}),
       "lines", "lines"},
      {"m.py", std::pair{ContentState{ContentState::Missing{}}, ContentState{ContentState::Error{"boom"}}},
       unhighlighted({{SyntaxNotice::OldSideUnavailable{}}, {SyntaxNotice::NewSideUnavailable{}}}), "unavailable",
       "unavailable"},
      {"m.py", std::pair{ContentState{ContentState::UnavailableForTarget{}}, text("a = 2\n")},
       {FileSyntaxStatus::Highlighted{git::diff::Language::Python}}, "unavailable", "lines"},
      {"m.py", std::pair{ContentState{ContentState::Absent{}}, text("a = 2\n")},
       {FileSyntaxStatus::Highlighted{git::diff::Language::Python}}, "absent", "lines"},
  };
  // at() throws for a kind that is not listed, so a new kind of side needs an entry here before a
  // row can produce it.
  const std::map<SyntaxSide::Kind, std::string> kinds{{SyntaxSide::Kind::Lines, "lines"},
                                                      {SyntaxSide::Kind::Absent, "absent"},
                                                      {SyntaxSide::Kind::Unavailable, "unavailable"},
                                                      {SyntaxSide::Kind::TooLarge, "too-large"},
                                                      {SyntaxSide::Kind::TooManyLines, "too-many-lines"}};
  for (const Case& c : cases) {
    ExactDiff diff = parsed(patch(c.path));
    if (c.contents) set_contents(diff, 0, c.contents->first, c.contents->second);
    const PreparedSyntax prepared = prepare(std::move(diff));
    const DiffFile& file = prepared.diff.files[0];
    EXPECT_EQ(file.syntax_state, c.status) << c.path;
    EXPECT_EQ(kinds.at(file.syntax->old_side.kind()), c.old_side) << c.path;
    EXPECT_EQ(kinds.at(file.syntax->new_side.kind()), c.new_side) << c.path;
    if (!c.contents) {
      EXPECT_EQ(file.syntax->old_side, not_acquired);
    }
    // Index 0 is the removed line and index 1 the added one. In the highlighted rows just the new
    // side has text, so spans are expected on the added line alone.
    const bool highlighted = file.syntax_state.kind() == FileSyntaxStatus::Kind::Highlighted;
    EXPECT_EQ(!lines_of(file)[1]->spans.empty(), highlighted) << c.path << ": only a highlighted side gives spans";
    EXPECT_TRUE(lines_of(file)[0]->spans.empty()) << c.path << ": the old side was not highlighted";
  }
}

TEST(PrepareDiffSyntax, PatchLinesKeepTheirSpansWhenTheTableHasTooManyLines) {
  std::string old_content;
  // 60,000 lines are more than the 50,000 a table may hold, while the content is still only
  // 300,000 bytes.
  for (int k = 0; k < 60'000; ++k) old_content += "// c\n";
  std::string new_content = old_content;
  new_content.replace(new_content.size() - 5, 5, "// d\n");
  ExactDiff diff = parsed(
      "diff --git a/m.rs b/m.rs\n--- a/m.rs\n+++ b/m.rs\n@@ -59999,2 +59999,2 @@\n // c\n-// c\n+// d\n");
  set_contents(diff, 0, text(old_content), text(new_content));
  const PreparedSyntax prepared = prepare(std::move(diff));
  const DiffFile& file = prepared.diff.files[0];
  EXPECT_EQ(file.syntax_state, (FileSyntaxStatus{FileSyntaxStatus::Highlighted{git::diff::Language::Rust}}));
  EXPECT_EQ(file.syntax->old_side, (SyntaxSide{SyntaxSide::TooManyLines{50'000}}));
  EXPECT_EQ(file.syntax->new_side, (SyntaxSide{SyntaxSide::TooManyLines{50'000}}));
  for (const DiffLine* line : lines_of(file)) EXPECT_EQ(first_span(*line), "comment@0-4");
}

TEST(PrepareDiffSyntax, TheKeyIsTheOneSyntaxCacheKeyComputes) {
  ExactDiff diff = parsed(std::string(kCrLfPatch) +
                          "diff --git a/n.txt b/n.txt\n--- a/n.txt\n+++ b/n.txt\n@@ -1 +1 @@\n-a\n+b\n");
  ASSERT_EQ(diff.files.size(), 2u);
  set_contents(diff, 0, text("fn a() {}\r\nlet x = 1;\r\n"), {ContentState::TooLarge{9}});
  // Written after set_contents, which has already sized the vector for both files.
  diff.contents[1] = {{ContentState::Missing{}}, {ContentState::Error{"e"}}, diff.files[1].id};
  const SyntaxCacheKey key = syntax_cache_key(request_key(), diff, diff.contents);
  ASSERT_EQ(key.files.size(), 2u);
  EXPECT_EQ(key.files[0].language, git::diff::Language::Rust);
  // Text and TooLarge each yield a fingerprint; Missing and Error, in the second file, yield none.
  EXPECT_TRUE(key.files[0].old_fingerprint && key.files[0].new_fingerprint);
  EXPECT_EQ(key.files[1].language, std::nullopt);
  EXPECT_FALSE(key.files[1].old_fingerprint || key.files[1].new_fingerprint);
  EXPECT_EQ(key.diff_key, request_key());

  // Keeps hold of the old content's buffer, because the diff is moved away on the next line.
  const ContentState old_text = diff.contents[0].old_side;
  const PreparedSyntax prepared = prepare(std::move(diff));
  EXPECT_EQ(prepared.key, key);
  EXPECT_TRUE(prepared.diff.contents.empty()) << "the whole contents stay with the acquired diff";
  // Shared pointers are compared here, not characters, so equal text in a separate buffer would
  // fail.
  EXPECT_EQ(std::get<SyntaxSide::Lines>(prepared.diff.files[0].syntax->old_side.value).content,
            std::get<ContentState::Text>(old_text.value).bytes)
      << "a side shares the content's bytes";

  // The patch and the old text are as before and the number in TooLarge goes from 9 to 10. The
  // file's key has to change with it, or two different states would share a cache entry.
  ExactDiff other = parsed(kCrLfPatch);
  set_contents(other, 0, text("fn a() {}\r\nlet x = 1;\r\n"), {ContentState::TooLarge{10}});
  EXPECT_NE(syntax_cache_key(request_key(), other, other.contents).files[0], key.files[0]);
}

TEST(PrepareDiffSyntax, ARaisedCancelFlagReturnsCancelledAndNothingElse) {
  ExactDiff diff = parsed(std::string(kCrLfPatch) +
                          "diff --git a/n.txt b/n.txt\n--- a/n.txt\n+++ b/n.txt\n@@ -1 +1 @@\n-a\n+b\n");
  const platform::CancelToken cancel;
  // Raised before the call, so the result does not depend on timing.
  cancel.cancel();
  // The diff is passed as a copy: moving it in the same call could leave the second argument
  // looking at moved-from contents.
  const auto prepared = prepare_diff_syntax(diff, diff.contents, request_key(), cancel);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error(), SyntaxError{SyntaxError::Cancelled{}});
  EXPECT_EQ(prepared.error().display(), "syntax preparation was cancelled");
}

}  // namespace
}  // namespace ovix::diff::syntax
