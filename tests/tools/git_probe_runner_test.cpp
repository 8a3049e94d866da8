// The probe's runner subcommands, as a reviewer uses them from the shell.
#include <gtest/gtest.h>

#include "support/fake_program.hpp"
#include "support/process.hpp"

namespace ovix::test {
namespace {

Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), tool("ovix-git-probe").string());
  return capture(args);
}

TEST(GitProbeRun, PrintsTheOutcome) {
  TempDir dir;
  auto fake = write_script(dir, "git",
                           "cat >/dev/null; printf 12345; printf 'abc' >&2\n"
                           "[ \"$4\" = sleep ] && exec sleep 60\n"
                           "exit \"$4\"\n");
  dir.write("input", "to be read");
  const std::string repo = dir.path().string();
  const std::string program = fake.string();
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {{"run", repo, "--program", program, "--", "0"},
       "exit_code=0\nstdout_len=5\nstderr_len=3\nstdout_truncated=false\nstderr_truncated=false\nprogress_bytes=0\n", 0},
      {{"run", repo, "--program", program, "--progress", "--stderr-limit", "2", "--allow-stderr-truncation",
        "--stdin-file", (dir / "input").string(), "--stdout-override", "5", "--stdout-limit", "1", "--", "0"},
       "exit_code=0\nstdout_len=5\nstderr_len=2\nstdout_truncated=false\nstderr_truncated=true\nprogress_bytes=3\n", 0},
      {{"run", repo, "--program", program, "--accept", "0,3", "--", "3"},
       "exit_code=3\nstdout_len=5\nstderr_len=3\nstdout_truncated=false\nstderr_truncated=false\nprogress_bytes=0\n", 0},
      {{"run", repo, "--program", program, "--", "3"}, "error: Git exited unsuccessfully (Some(3)): abc\n", 1},
      {{"run", repo, "--program", program, "--stdout-limit", "4", "--", "0"},
       "error: Git standard output exceeded the 4 byte limit\n", 1},
      {{"run", repo, "--program", program, "--timeout-ms", "250", "--", "sleep"},
       "error: Git command timed out after 250ms\n", 1},
      {{"run", repo, "--program", program, "--cancel-after-ms", "100", "--", "sleep"},
       "error: Git command was cancelled\n", 1},
      {{"run", repo, "--program", program, "--cancel-before", "--", "sleep"}, "error: Git command was cancelled\n", 1},
      {{"run", repo, "--program", "ovix-missing-git", "--", "0"}, "error: could not start Git: program not found\n", 1},
      {{"run", repo, "--timeout-ms", "soon", "--", "0"}, "", 2},
      {{"run", repo, "--timeout-ms", "10000000000000", "--", "0"}, "", 2},  // past what the clock holds
      {{"run", repo, "--program", program}, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto r = probe(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  }
}

TEST(GitProbeEnv, HidesRedirectionsInBothModes) {
  for (const char* mode : {"", " --interactive"}) {
    SCOPED_TRACE(mode);
    auto r = capture({"/bin/sh", "-c",
                      "GIT_DIR=/x GIT_CONFIG_COUNT=1 git_trace2_event=1 GIT_SSH_COMMAND=evil UNRELATED=kept " +
                          shell_quote(tool("ovix-git-probe").string()) + " env" + mode});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* gone : {"\nGIT_DIR=", "\nGIT_CONFIG_COUNT=", "\ngit_trace2_event=", "evil"}) {
      EXPECT_EQ(r.out.find(gone), std::string::npos) << gone;
    }
    EXPECT_NE(r.out.find("\nUNRELATED=kept\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nLC_ALL=C\n"), std::string::npos);
    EXPECT_NE(r.out.find(*mode ? "\nGIT_TERMINAL_PROMPT=1\n" : "\nGIT_TERMINAL_PROMPT=0\n"), std::string::npos);
    EXPECT_EQ(r.out.find("\nGIT_SSH_COMMAND=ssh -oBatchMode=yes\n") != std::string::npos, !*mode);
  }
}

TEST(GitProbeRecords, SplitsAFile) {
  TempDir dir;
  dir.write("nul", std::string("a\0b\xff\0", 5));
  dir.write("lines", "x\r\n\r\ny");
  EXPECT_EQ(probe({"records", "nul", (dir / "nul").string()}).out, "count=3\n0=a\n1=b\\xff\n2=\n");
  EXPECT_EQ(probe({"records", "lines", (dir / "lines").string()}).out, "count=2\n0=x\n1=y\n");
  EXPECT_EQ(probe({"records", "words", (dir / "lines").string()}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::test
