// The probe's diff-parse subcommand: the lines it prints for a patch on standard input, its
// errors and its options.
#include <gtest/gtest.h>

#include <regex>

#include "support/process.hpp"

namespace ovix::probe {
namespace {

// The patch goes in on standard input, so no repository is needed.
test::Captured parse(const std::string& input, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {test::tool("ovix-git-probe").string(), "diff-parse"});
  return test::capture(args, std::nullopt, input);
}

std::string without_ids(const std::string& out) { return std::regex_replace(out, std::regex(" id=[0-9a-f]{16}"), ""); }

TEST(DiffParseProbe, PrintsFilesHunksAndLines) {
  // A hunk range without a count means one line, so -1 prints as 1,1. Deleted lines carry only an
  // old number and added lines only a new one. The last line shows that a carriage return is
  // reported as part of the line ending, not of the text.
  auto out = parse("diff --git a/x b/x\nindex 0000000..1111111 100644\n--- a/x\n+++ b/x\n@@ -1 +1,2 @@\n-a\n+b\n+c\r\n");
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(without_ids(out.out),
            "file Modified old=x new=x old_id=0000000 new_id=1111111 old_mode=100644 new_mode=100644 similarity=- "
            "special=none\n"
            "hunk 1,1 1,2 ws=0 |@@ -1 +1,2 @@|\n"
            "  del 1 - lf |a|\n"
            "  add - 1 lf |b|\n"
            "  add - 2 crlf |c|\n"
            "dropped=0\n");
  // The unquoted path contains a space, so the header cannot simply be split at spaces. The space
  // is printed as \x20 to keep the output fields apart.
  auto spaced = parse("diff --git a/sp/my file b/sp/my file\nold mode 100644\nnew mode 100755\n");
  EXPECT_EQ(without_ids(spaced.out),
            "file ModeChanged old=sp/my\\x20file new=sp/my\\x20file old_id=- new_id=- old_mode=100644 new_mode=100755 "
            "similarity=- special=none\ndropped=0\n");
  // Mode 160000 marks a submodule. The -dirty suffix is taken off B and becomes the final 1 in the
  // special field, while the added line keeps its full text. With no line feed at the end, that
  // line's ending is none.
  auto raw = parse("diff --git a/s b/s\nindex 1..2 160000\n@@ -1 +1 @@\n-Subproject commit A\n+Subproject commit B-dirty",
                   {"--raw"});
  EXPECT_EQ(without_ids(raw.out),
            "file Submodule old=s new=s old_id=1 new_id=2 old_mode=160000 new_mode=160000 similarity=- "
            "special=submodule:A:B:1\n"
            "  header |diff --git a/s b/s\\nindex 1..2 160000\\n|\n"
            "hunk 1,1 1,1 ws=0 |@@ -1 +1 @@|\n"
            "  patch |@@ -1 +1 @@\\n-Subproject commit A\\n+Subproject commit B-dirty|\n"
            "  del 1 - lf |Subproject commit A|\n"
            "  add - 1 none |Subproject commit B-dirty|\n"
            "dropped=0\n");
}

// The same patch must give the same ids on every run. With ids removed and the ws flag evened out,
// the two outputs are equal, so the setting alters no other field.
TEST(DiffParseProbe, IdsRepeatAndFollowTheWhitespaceSetting) {
  const std::string patch = "diff --git a/x b/x\n@@ -1 +1 @@\n-a\n+b\n";
  auto first = parse(patch);
  EXPECT_EQ(parse(patch).out, first.out);
  auto ws = parse(patch, {"--ws"});
  EXPECT_NE(ws.out, first.out);
  EXPECT_NE(ws.out.find("ws=1"), std::string::npos);
  EXPECT_EQ(without_ids(ws.out), std::regex_replace(without_ids(first.out), std::regex("ws=0"), "ws=1"));
}

TEST(DiffParseProbe, CutOutputAndFileLimit) {
  // The input stops in the middle of a line. With --cut that unfinished line is left out and its
  // hunk header stays; without it the line is kept and marked as having no line ending.
  const std::string partial = "diff --git a/x b/x\n@@ -1 +1 @@\n+partial";
  EXPECT_EQ(without_ids(parse(partial, {"--cut"}).out),
            "file Modified old=x new=x old_id=- new_id=- old_mode=- new_mode=- similarity=- special=none\n"
            "hunk 1,1 1,1 ws=0 |@@ -1 +1 @@|\ndropped=0\n");
  EXPECT_NE(parse(partial).out.find("  add - 1 none |partial|\n"), std::string::npos);
  std::string many;
  // Each header without hunks prints one line, so 129 lines are 128 files and the closing dropped
  // line. 72 files are left out but dropped prints 1, so it is a flag and not a count.
  for (int i = 0; i < 200; ++i) many += "diff --git a/f" + std::to_string(i) + " b/f" + std::to_string(i) + "\n";
  auto out = parse(many);
  EXPECT_EQ(std::count(out.out.begin(), out.out.end(), '\n'), 129);
  EXPECT_TRUE(out.out.ends_with("dropped=1\n"));
}

TEST(DiffParseProbe, ErrorsAndUsage) {
  // Each input breaks one rule: a hunk before its file, a hunk header without its closing marks, a
  // missing second path, an unknown escape, and a quote that is never closed. The output must be
  // the error line alone, with no partial results before it.
  const std::pair<std::string, std::string> cases[] = {
      {"@@ -1 +1 @@\n", "error: patch hunk appeared before a file header\n"},
      {"diff --git a/x b/x\n@@ -1,2 +1,2\n", "error: malformed hunk header\n"},
      {"diff --git a/x\n", "error: diff header is missing a path\n"},
      {"diff --git \"a/\\q\" b/x\n", "error: invalid quoted-path escape\n"},
      {"diff --git \"a/x b/x\n", "error: unterminated quoted path\n"},
  };
  for (const auto& [input, text] : cases) {
    auto out = parse(input);
    EXPECT_EQ(out.exit_code, 1) << input;
    EXPECT_EQ(out.out, text) << input;
  }
  // An unknown option exits with 2, which keeps wrong usage apart from the exit code 1 of a bad
  // patch.
  EXPECT_EQ(parse("", {"--bogus"}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::probe
