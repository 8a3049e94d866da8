// The diff probe as a developer runs it.
#include <gtest/gtest.h>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {
namespace {

// The working directory matters to tests that name the repository as ".".
Captured probe(std::vector<std::string> args, const std::optional<std::filesystem::path>& cwd = std::nullopt) {
  args.insert(args.begin(), tool("ovix-diff-probe").string());
  return capture(args, cwd);
}

// Prints one line per path in the order given, with "-" for no language. Case counts: .env is Env
// but .ENV is nothing, and README.md is Markdown but README.MD is nothing. Some whole names match
// without an extension, such as Jenkinsfile and .bashrc, and for types.d.ts the last extension
// decides.
TEST(DiffProbe, LangPrintsOneLanguageOrDashPerPath) {
  const auto run = probe({"lang",
                          "src/lib.rs",
                          ".env",
                          ".env.local",
                          ".env.",
                          "prod.env",
                          ".envrc",
                          ".ENV",
                          "home/.bashrc",
                          "bashrc",
                          "Jenkinsfile",
                          "jenkinsfile",
                          "Jenkinsfile.groovy",
                          "CMakeLists.txt",
                          "cmakelists.txt",
                          "include/x.h",
                          "src/x.c",
                          "README.md",
                          "README.MD",
                          "types.d.ts",
                          "app.component.tsx",
                          "Project.vcxproj.filters",
                          "Directory.Build.props",
                          "Makefile",
                          "a.",
                          "a/.."});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Rust\nEnv\nEnv\nEnv\nEnv\n-\n-\nBash\n-\nGroovy\n-\nGroovy\nCmake\n-\nCpp\n-\nMarkdown\n-\n"
            "TypeScript\nTsx\nXml\nXml\n-\n-\n-\n");
}

// Separates two kinds of failure: a language whose grammar is refused exits with 1 and prints an
// error, while a request that makes no sense exits with 2. Rust has no inline query, unlike
// Markdown, and the C++ language is known as Cpp, so both of those give 2.
TEST(DiffProbe, CompileAndQuery) {
  const auto rust = probe({"compile", "Rust"});
  EXPECT_EQ(rust.exit_code, 0) << rust.err;
  EXPECT_EQ(rust.out, "ok patterns=94 captures=21\n");
  const auto markdown = probe({"compile", "Markdown", "--inline"});
  EXPECT_EQ(markdown.out, "ok patterns=20 captures=17\n");
  const auto ini = probe({"compile", "Ini"});
  EXPECT_EQ(ini.exit_code, 1);
  EXPECT_EQ(ini.out, "error: the Ini parser rejected its bundled grammar\n");

  EXPECT_EQ(probe({"query", "Tsx"}).out, probe({"query", "TypeScript"}).out);
  EXPECT_EQ(probe({"query", "Rust", "--inline"}).exit_code, 2);
  EXPECT_EQ(probe({"compile", "C++"}).exit_code, 2);
}

// Turns overlapping captures, written as name:start:end and two more numbers, into spans that do
// not overlap. With string over 0-10 and escape over 3-5, the inner one wins its range and the
// outer one resumes after it, giving 0-3, 3-5 and 5-10.
TEST(DiffProbe, SweepPrintsTheSpansOfRawCaptures) {
  struct Case {
    std::vector<std::string> captures;
    std::string out;
  };
  // Touching spans of one name merge, 0-5 and 5-9 into 0-9, but a gap of one byte keeps them
  // apart. An empty range such as 3-3 prints nothing. When two captures tie on range and numbers,
  // the later one wins, as spell does over comment.
  const Case cases[] = {
      {{"string:0:10:0:0", "escape:3:5:1:0"}, "0 3 string\n3 5 escape\n5 10 string\n"},
      {{"keyword:0:5:4:0", "keyword:5:9:4:0"}, "0 9 keyword\n"},
      {{"keyword:0:5:4:0", "keyword:6:9:4:0"}, "0 5 keyword\n6 9 keyword\n"},
      {{"a:3:3:0:0"}, ""},
      {{"a:0:4:4:0", "b:0:4:9:0"}, "0 4 b\n"},
      {{"comment:0:4:3:0", "spell:0:4:3:0"}, "0 4 spell\n"},
      {{"x:0:10:0:0", "y:2:4:0:0"}, "0 2 x\n2 4 y\n4 10 x\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"sweep"};
    args.insert(args.end(), c.captures.begin(), c.captures.end());
    const auto run = probe(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.captures.front();
  }
  EXPECT_EQ(probe({"sweep", "a:0:4:0"}).exit_code, 2);
  // The last number may not reach 256, and the line above shows that leaving it out is refused as
  // well.
  EXPECT_EQ(probe({"sweep", "a:0:4:0:256"}).exit_code, 2);
}

// Offsets count from the start of the file and not of the line: the first line and its newline
// take 15 bytes, so B on the second line is at 15-16. An empty file is a success with no spans.
TEST(DiffProbe, HighlightPrintsTheSpansOfAFile) {
  TempDir dir;
  dir.write("t.env", "export A=1 # c\nB=$(date)\n");
  dir.write("empty.rs", "");
  // A lone 0xE9 byte is é in Latin-1 but not valid UTF-8, so the file is refused before any span
  // is printed.
  dir.write("latin1.rs", "// caf\xe9\n");
  const auto env = probe({"highlight", "Env", (dir / "t.env").string()});
  EXPECT_EQ(env.exit_code, 0) << env.err;
  EXPECT_EQ(env.out,
            "0 6 keyword\n7 8 property\n8 9 operator\n9 10 string\n11 14 comment\n15 16 property\n"
            "16 17 operator\n17 24 embedded\n");
  const auto empty = probe({"highlight", "Rust", (dir / "empty.rs").string()});
  EXPECT_EQ(empty.exit_code, 0);
  EXPECT_EQ(empty.out, "");
  const auto latin1 = probe({"highlight", "Rust", (dir / "latin1.rs").string()});
  EXPECT_EQ(latin1.exit_code, 1);
  EXPECT_EQ(latin1.out, "error: the file is not valid UTF-8\n");
  const auto ini = probe({"highlight", "Ini", (dir / "t.env").string()});
  EXPECT_EQ(ini.exit_code, 1);
  EXPECT_EQ(ini.out, "error: the Ini parser rejected its bundled grammar\n");
}

// Ranges are byte offsets, and "-" means that side has no change. For "ab" to "ba" the b is kept,
// so the a is marked at 0-1 in the old text and at 1-2 in the new one.
TEST(DiffProbe, IntralinePrintsTheChangedRangesOfAPair) {
  const std::string a(1000, 'a');
  struct Case {
    std::string old_text;
    std::string new_text;
    std::string out;
  };
  // In "aq" to "xyza" the shared a is not kept and both sides are marked whole. An accent stays
  // with its letter, so changing only the last byte of e plus accent marks all 3 bytes. With 1000
  // characters a side only the last is marked, but one more on the old side makes both sides
  // marked whole.
  const Case cases[] = {
      {"ab", "ba", "old 0-1\nnew 1-2\n"},
      {"aq", "xyza", "old 0-2\nnew 0-4\n"},
      {"ab", "xyzab", "old -\nnew 0-3\n"},
      {"", "abc", "old -\nnew 0-3\n"},
      {"e\xCC\x81x", "e\xCC\x80x", "old 0-3\nnew 0-3\n"},
      {a, a.substr(1) + "b", "old 999-1000\nnew 999-1000\n"},
      {a + "a", a.substr(1) + "b", "old 0-1001\nnew 0-1000\n"},
  };
  for (const Case& c : cases) {
    const auto run = probe({"intraline", c.old_text, c.new_text});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.old_text.substr(0, 10) << " -> " << c.new_text.substr(0, 10);
  }
  EXPECT_EQ(probe({"intraline", "a"}).exit_code, 2);
}

// Each file is built to end in a different state. many.py has 60000 lines, above the limit of
// 50000, but stays under the size limit. big.rs has 210000 lines of 5 bytes, 1050000 in all, just
// above 1048576. lat1.py holds bytes that are not UTF-8 on both sides.
TEST(DiffProbe, SyntaxPreparesEachFileOfARepositoryDiff) {
  GitRepo repo;
  // n.rs is written after the commit and never added, so it is missing from the full listing and
  // appears only when asked for by name.
  repo.sh(
      "printf 'fn main() {}\\n' > m.rs && printf 'hello\\n' > notes.txt && printf 'x = \"\\351\"\\n' > lat1.py &&"
      " seq 1 60000 > many.py && awk 'BEGIN { for (i = 0; i < 210000; i++) print \"// c\" }' > big.rs &&"
      " printf 'a = 1\\n' > s.ini && git add -A && git commit -qm base &&"
      " printf 'fn main() { }\\n' > m.rs && printf 'hello there\\n' > notes.txt && printf 'x = \"\\352\"\\n' > lat1.py &&"
      " sed -i 's/^30000$/thirty/' many.py && sed -i '100000s/c/d/' big.rs && printf 'a = 2\\n' > s.ini &&"
      " printf 'fn f() {}\\n' > n.rs");
  const auto all = probe({"syntax", "."}, repo.path());
  EXPECT_EQ(all.exit_code, 0) << all.err;
  // The same failure is expected twice for s.ini, once for each side.
  const std::string failed = "Failed(|the Ini parser rejected its bundled grammar|)";
  EXPECT_EQ(all.out,
            "big.rs HighlightedFromPatch(Rust) old=too-large:1048576 new=too-large:1048576\n"
            "lat1.py Unhighlighted[NotUtf8,NotUtf8] old=lines:1 new=lines:1\n"
            "m.rs Highlighted(Rust) old=lines:1 new=lines:1\n"
            "many.py Highlighted(Python) old=too-many-lines:50000 new=too-many-lines:50000\n"
            "notes.txt Unhighlighted[NoLanguage] old=lines:1 new=lines:1\n"
            "s.ini Unhighlighted[" + failed + "," + failed + "] old=lines:1 new=lines:1\n");

  const auto untracked = probe({"syntax", ".", "--", "n.rs"}, repo.path());
  EXPECT_EQ(untracked.out, "n.rs Highlighted(Rust) old=absent new=lines:1\n") << untracked.err;

  const auto lines = probe({"syntax", ".", "--lines", "--", "m.rs"}, repo.path());
  // The added space moves the closing brace from 11 to 12, so the single bracket span 10-12 of the
  // old line becomes two, 10-11 and 12-13.
  EXPECT_EQ(lines.out,
            "m.rs Highlighted(Rust) old=lines:1 new=lines:1\n"
            "  del 1 - |fn main() {}| spans=keyword@0-2,function@3-7,punctuation.bracket@7-9,"
            "punctuation.bracket@10-12\n"
            "  add - 1 |fn main() { }| spans=keyword@0-2,function@3-7,punctuation.bracket@7-9,"
            "punctuation.bracket@10-11,punctuation.bracket@12-13\n")
      << lines.err;
  // The too-large sides were highlighted from their own patch lines.
  const auto all_lines = probe({"syntax", ".", "--lines"}, repo.path());
  EXPECT_NE(all_lines.out.find("  del 100000 - |// c| spans=comment@0-4\n  add - 100000 |// d| spans=comment@0-4\n"),
            std::string::npos)
      << all_lines.out.substr(0, 2000);

  EXPECT_EQ(probe({"syntax"}).exit_code, 2);
  // The staged diff and the diff of a commit are different targets, so asking for both is a usage
  // error. A missing directory is a valid request that fails when run, so it exits with 1 and
  // prints an error line.
  EXPECT_EQ(probe({"syntax", ".", "--cached", "--commit", "HEAD"}, repo.path()).exit_code, 2);
  const auto outside = probe({"syntax", (repo.path() / "missing").string()});
  EXPECT_EQ(outside.exit_code, 1);
  EXPECT_TRUE(outside.out.starts_with("error: ")) << outside.out;
}

}  // namespace
}  // namespace ovix::test
