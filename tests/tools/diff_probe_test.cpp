// The diff probe as a developer runs it.
#include <gtest/gtest.h>

#include "support/process.hpp"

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

}  // namespace
}  // namespace ovix::test
