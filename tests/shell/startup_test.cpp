// The real binary before it takes the terminal: what it checks, what it prints, its statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::shell {
namespace {

using test::shell_quote;

// Runs `ovix ARGS` through /bin/sh with the redirections given, OVIX_LOG set to `log` (unset when
// empty); standard input and output are pipes unless redirected, so never a terminal.
test::Captured run_ovix(const test::TempDir& dir, const std::string& args, const std::string& log = {},
                        const std::string& redirect = {}) {
  // `env -u` drops any OVIX_LOG inherited from whoever runs the tests, so an outer setting cannot
  // reach ovix.
  std::string env = log.empty() ? "env -u OVIX_LOG " : "env OVIX_LOG=" + shell_quote(log) + " ";
  // Only the binary's path is quoted here. `args` and `redirect` go in raw so that the shell
  // splits and interprets them, which leaves callers to quote any path they pass.
  std::string script = env + shell_quote(test::ovix_binary().string()) + " " + args + " " + redirect;
  return test::capture({"/bin/sh", "-c", script}, dir.path());
}

// A bad path gives the same message and status 1 with or without "> out", which shows that the
// path is checked before the terminal is.
TEST(Startup, PathProblemsAreNamedBeforeAnythingElse) {
  test::TempDir dir;
  dir.write("repo/.keep", "");
  dir.write("file.txt", "x");
  const std::string t = dir.path().string();
  struct Case {
    std::string args;
    std::string redirect;
    int status;
    std::string err;
  } cases[] = {
      {shell_quote(t + "/missing"), "", 1, "ovix: repository path does not exist: " + t + "/missing\n"},
      {shell_quote(t + "/missing"), "> out", 1, "ovix: repository path does not exist: " + t + "/missing\n"},
      {shell_quote(t + "/file.txt"), "", 1, "ovix: repository path is not a directory: " + t + "/file.txt\n"},
      {shell_quote(t + "/file.txt"), "> out", 1, "ovix: repository path is not a directory: " + t + "/file.txt\n"},
      // A relative path is shown as given.
      {"missing", "", 1, "ovix: repository path does not exist: missing\n"},
      // Not a terminal: a silent success.
      {shell_quote(t + "/repo"), "> out", 0, ""},
      {shell_quote(t + "/repo"), "< /dev/null", 0, ""},
      {"", "< /dev/null", 0, ""},
  };
  for (const auto& c : cases) {
    // A file left by an earlier "> out" case must not be read as this case's output.
    std::filesystem::remove(dir / "out");
    auto r = run_ovix(dir, c.args, {}, c.redirect);
    EXPECT_EQ(r.exit_code, c.status) << c.args << " " << c.redirect;
    EXPECT_EQ(r.err, c.err) << c.args << " " << c.redirect;
    // Under "> out" this pipe stays empty whatever ovix prints, so the file is checked as well.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("out"), "") << "written to standard output";
  }
}

TEST(Startup, TheLogIsOpenedFirstAndNeverMakesFolders) {
  test::TempDir dir;
  dir.write("repo/.keep", "");
  const std::string t = dir.path().string();

  // Two faults at once, a missing repository and a log in a missing folder: the exact match below
  // proves that only the log is reported.
  auto r = run_ovix(dir, shell_quote(t + "/missing"), t + "/nodir/x.log");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ovix: could not open diagnostic log '" + t +
                       "/nodir/x.log': No such file or directory (os error 2)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));

  r = run_ovix(dir, shell_quote(t + "/repo"), t + "/ovix.log", "> out");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::string log = dir.read("ovix.log");
  // The closing newline pins the end of the path, while text before INFO is left open.
  EXPECT_NE(log.find("INFO ovix::startup: startup validated repository=" + t + "/repo\n"), std::string::npos) << log;

  // Unset or empty: no file is made anywhere here.
  std::filesystem::remove(dir / "ovix.log");
  r = run_ovix(dir, shell_quote(t + "/repo"), "", "> out");
  EXPECT_EQ(r.exit_code, 0);
  // Written out by hand because run_ovix turns an empty `log` into an unset variable, and here it
  // must be set but empty.
  r = test::capture({"/bin/sh", "-c", "OVIX_LOG= " + shell_quote(test::ovix_binary().string()) + " repo > out"},
                    dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) entries.push_back(entry.path().filename());
  // Directory iteration has no specified order.
  std::sort(entries.begin(), entries.end());
  // The shell's redirection made `out`, so a log file under any name would show up as an extra
  // entry.
  EXPECT_EQ(entries, (std::vector<std::string>{"out", "repo"}));
}

TEST(Startup, ArgumentTextsThatCannotBePrinted) {
  test::TempDir dir;
  // Every write to /dev/full fails with ENOSPC (28). The lost help text is reported on standard
  // error, yet the status stays 0.
  auto r = run_ovix(dir, "--help", {}, "> /dev/full");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "ovix: could not print argument error: No space left on device (os error 28)\n");
  // The message for a bad option still arrives with standard output full, and the status is 2.
  r = run_ovix(dir, "--no-such-option", {}, "> /dev/full");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("--no-such-option"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ovix::shell
