// The developer probe's `identity` and `read` subcommands, as a reviewer runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::git::identity {
namespace {

// Runs the probe's identity and read subcommands on throw-away repositories and checks the printed
// lines and exit codes. Identity output must depend on the set of paths and their contents, not on
// argument order. Refusals exit with 1, a call without its path with 2.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

// The lines of `out` that start with `prefix`.
std::vector<std::string> lines_with(const std::string& out, const std::string& prefix) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // Without a final newline, end is npos and the length is huge, but substr stops at the end of
    // the text, so the last line is still returned.
    std::string line = out.substr(start, end - start);
    if (line.starts_with(prefix)) found.push_back(line);
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return found;
}

TEST(IdentityProbe, IdentityLines) {
  test::GitRepo repo;
  repo.dir().write("-rf", "dash");
  std::string head = repo.commit_file("a", "a\n", "first");
  repo.sh("ln -s a link");
  const std::string root = repo.path().string();

  // The paths are unsorted and "a" is given twice, yet four entries are expected, in byte order:
  // -rf, a, link, missing/x.
  auto first = probe({"identity", root, "link", "-rf", "a", "missing/x", "a"});
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_EQ(lines_with(first.out, "head"), (std::vector<std::string>{"head_flag=1", "head_output=" + head + "\\n"}));
  // The link is untracked and missing/x does not exist, so neither adds to the index listing and
  // Git can be asked for just the other two.
  EXPECT_EQ(lines_with(first.out, "index_len="),
            (std::vector<std::string>{"index_len=" + std::to_string(repo.git("ls-files --stage -z -- -rf a").size())}));
  auto entries = lines_with(first.out, "entry ");
  ASSERT_EQ(entries.size(), 4u) << first.out;
  EXPECT_TRUE(entries[0].starts_with("entry kind=File len=4 digest=")) << entries[0];
  EXPECT_TRUE(entries[0].ends_with(" path=-rf")) << entries[0];
  EXPECT_TRUE(entries[1].starts_with("entry kind=File len=2 ")) << entries[1];
  // A symlink is measured by its target text: "a" has length 1, while the file it points to has 2
  // bytes.
  EXPECT_TRUE(entries[2].starts_with("entry kind=Symlink len=1 ") && entries[2].ends_with(" path=link"));
  EXPECT_TRUE(entries[3].starts_with("entry kind=Missing len=0 ") && entries[3].ends_with(" path=missing/x"));

  auto again = probe({"identity", root, "a", "-rf", "link", "missing/x"});
  EXPECT_EQ(again.out, first.out);
  repo.sh("printf 'b\\n' > a");
  // The new content is also two bytes long, so only the digest can show the edit.
  auto edited = probe({"identity", root, "a", "-rf", "link", "missing/x"});
  EXPECT_NE(lines_with(edited.out, "digest="), lines_with(first.out, "digest="));

  // After "--" the argument "--x" is taken as a path, and the refusal names only "../up".
  auto refused = probe({"identity", root, "--", "--x", "../up"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "error: mutation path is not a safe repository-relative path: '../up'\n");
  auto cancelled = probe({"identity", root, "--cancel-before", "a"});
  EXPECT_EQ(cancelled.out, "error: Git command was cancelled\n");
}

TEST(IdentityProbe, ReadLines) {
  test::GitRepo repo;
  repo.dir().write("f", "hey\n");
  repo.sh("mkfifo p && ln -s /etc e");
  const std::string root = repo.path().string();

  auto file = probe({"read", root, "f"});
  ASSERT_EQ(file.exit_code, 0) << file.out << file.err;
  EXPECT_TRUE(file.out.starts_with("kind=File\nlen=4\ndigest=")) << file.out;
  EXPECT_TRUE(file.out.ends_with("\ncontent=hey\\n\n")) << file.out;

  // The cap is inclusive: the file has 4 bytes, so a cap of 4 passes and 3 fails.
  EXPECT_EQ(probe({"read", root, "f", "--cap", "4"}).exit_code, 0);
  EXPECT_EQ(probe({"read", root, "f", "--cap", "3"}).out,
            "error: worktree path 'f' exceeds the 3 byte hunk identity limit\n");
  // Opening a fifo for reading can block until a writer appears, so it has to be refused by type.
  EXPECT_EQ(probe({"read", root, "p"}).out, "error: worktree path 'p' is not a regular file or symlink\n");
  EXPECT_EQ(probe({"read", root, "e/passwd"}).out,
            "error: worktree path 'e/passwd' crosses a symlink or non-directory ancestor\n");
  // The link itself can be read, giving the 4 bytes of "/etc"; only going through it is refused.
  EXPECT_TRUE(probe({"read", root, "e"}).out.starts_with("kind=Symlink\nlen=4\n"));
  EXPECT_EQ(probe({"read", root}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::git::identity
