// The diff probe as a developer runs it.
#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::test {
namespace {

Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-diff-probe").string());
  return capture(args);
}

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

TEST(DiffProbe, SweepPrintsTheSpansOfRawCaptures) {
  struct Case {
    std::vector<std::string> captures;
    std::string out;
  };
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
  EXPECT_EQ(probe({"sweep", "a:0:4:0:256"}).exit_code, 2);
}

TEST(DiffProbe, HighlightPrintsTheSpansOfAFile) {
  TempDir dir;
  dir.write("t.env", "export A=1 # c\nB=$(date)\n");
  dir.write("empty.rs", "");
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

}  // namespace
}  // namespace ovix::test
