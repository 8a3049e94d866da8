// The probe's diff-acquire subcommand on a throw-away repository.
#include <gtest/gtest.h>

#include <regex>

#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::probe {
namespace {

// Puts the program and the subcommand in front, so tests start with the repository path.
test::Captured acquire(std::vector<std::string> args) {
  args.insert(args.begin(), {test::tool("ovix-git-probe").string(), "diff-acquire"});
  return test::capture(args);
}

// Removes the 16-digit ids and masks the object ids, so the expected text does not depend on
// hashes. The leading space in the first pattern keeps it away from old_id and new_id.
std::string hashed(const std::string& out) {
  return std::regex_replace(std::regex_replace(out, std::regex(" id=[0-9a-f]{16}"), ""), std::regex("_id=[0-9a-f]+"),
                            "_id=H");
}

TEST(DiffAcquireProbe, PrintsFilesContentsAndTheBrackets) {
  test::GitRepo repo;
  // Commits 14 bytes (4 + 4 + 6) and leaves 12 in the worktree (4 + 2 + 6), the sizes expected in
  // the contents line.
  repo.sh("printf 'one\\ntwo\\nthree\\n' > a.txt && git add a.txt && git commit -qm one && printf 'one\\n2\\nthree\\n' > a.txt");
  auto out = acquire({repo.path().string(), "--summary", "--", "a.txt"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(hashed(out.out),
            "file Modified old=a.txt new=a.txt old_id=H new_id=H old_mode=100644 new_mode=100644 similarity=- "
            "special=none\n"
            "contents old=text:14 new=text:12\n"
            "patch_bytes=183\n"
            "identity=yes\n");
  // Nothing is staged, so the patch is empty and there is no identity to report, yet this is not
  // an error.
  auto full = acquire({repo.path().string(), "--cached", "--ws"});
  EXPECT_EQ(full.out, "patch_bytes=0\nidentity=no\n");
  auto stash = acquire({repo.path().string(), "--stash", "0"});
  EXPECT_EQ(stash.out, "error: no stash entry 0\n");
  // A revision that looks like an option must end in a Git error and must not create the file it
  // names.
  auto bad = acquire({repo.path().string(), "--commit", "--output=pwned"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_TRUE(bad.out.starts_with("error: Git exited unsuccessfully")) << bad.out;
  EXPECT_FALSE(std::filesystem::exists(repo.path() / "pwned"));
  EXPECT_EQ(acquire({repo.path().string(), "--cached", "--commit", "x"}).exit_code, 2);
  EXPECT_EQ(acquire({"--ws"}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::probe
