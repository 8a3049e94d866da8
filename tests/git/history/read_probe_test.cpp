// The developer probe's repository readers print what the loaders return, and refuse what they
// refuse, with the user's message.
#include <gtest/gtest.h>

#include "support/git_repo.hpp"
#include "support/process.hpp"

namespace ovix::git::history {
namespace {

// Runs the ovix-git-probe program on a small repository and compares what it prints with ids read
// back through Git. The fixture prepares a root commit, one commit on each of two branches and
// their merge, and the tests build their expected lines from the stored ids. Refused requests are
// expected to exit with 1 and print their error on standard output.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

// Git ends its answers with a newline, which would break the expected lines when an id is placed
// inside them. Newlines within the text stay.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The test framework makes a new fixture object for each test, so a tag or stash added by one test
// is not seen by another.
class ReadProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = repo_.commit_file("a.txt", "a\n", "Root");
    repo_.git("checkout -q -b side");
    side_ = repo_.commit_file("dir/b.txt", "b\n", "Side");
    repo_.git("checkout -q main");
    repo_.commit_file("c.txt", "c\n", "Main");
    repo_.sh("GIT_COMMITTER_DATE='2030-01-01T00:00:00' git merge -q --no-edit -m 'Merge Side' side");
    merge_ = trimmed(repo_.git("rev-parse HEAD"));
    // Read after the merge, when HEAD^1 is the first parent, the commit main pointed to before.
    main_ = trimmed(repo_.git("rev-parse HEAD^1"));
  }
  std::string path() const { return repo_.path().string(); }

  test::GitRepo repo_;
  std::string root_, side_, main_, merge_;
};

TEST_F(ReadProbe, HistoryAndModel) {
  auto page = probe({"history", path(), "--page-size", "1", "--offset", "0"});
  ASSERT_EQ(page.exit_code, 0) << page.out << page.err;
  EXPECT_EQ(page.out, "offset=0\nhas_more=true\ncount=1\n0.id=" + merge_ + "\n0.parents=" + main_ + " " + side_ +
                          "\n0.ref=HEAD -> refs/heads/main\n0.author_name=Ovix Test\n0.author_date=" +
                          trimmed(repo_.git("log -1 --format=%aI HEAD")) + "\n0.subject=Merge Side\n");

  // Four commits at two per page need both pages, which gives pages=2, loaded=4 and has_more=false
  // at the end.
  auto model = probe({"model", path(), "--page-size", "2"});
  ASSERT_EQ(model.exit_code, 0) << model.out << model.err;
  // The merge enters as one id and leaves two behind it, its parents, at positions 0 and 1. By the
  // root's row only one id is left, and nothing follows it.
  EXPECT_NE(model.out.find("0 id=" + merge_ + " lane=0 before=" + merge_ + " after=" + main_ + "," + side_ +
                           " parents=0,1 root=false\n"),
            std::string::npos)
      << model.out;
  EXPECT_NE(model.out.find("3 id=" + root_ + " lane=0 before=" + root_ + " after= parents= root=true\n"),
            std::string::npos)
      << model.out;
  EXPECT_TRUE(model.out.ends_with("pages=2\nloaded=4\nhas_more=false\ncapped=false\n")) << model.out;
}

TEST_F(ReadProbe, DetailsFilesAndSearchText) {
  auto details = probe({"details", path(), side_});
  ASSERT_EQ(details.exit_code, 0) << details.out << details.err;
  EXPECT_NE(details.out.find("id=" + side_ + "\nparents=" + root_ + "\n"), std::string::npos) << details.out;
  EXPECT_NE(details.out.find("subject=Side\nbody=\n"), std::string::npos) << details.out;

  const std::string leaked = (repo_.dir() / "leaked").string();
  // Git's log and diff commands know --output as an option that creates a file. The id must
  // therefore end in an error, and the file must not exist afterwards.
  auto option = probe({"details", path(), "--output=" + leaked});
  EXPECT_EQ(option.exit_code, 1);
  EXPECT_TRUE(option.out.starts_with("error: Git exited unsuccessfully (Some(128)): ")) << option.out;
  EXPECT_FALSE(std::filesystem::exists(leaked));

  auto files = probe({"files", path(), merge_});
  ASSERT_EQ(files.exit_code, 0) << files.out << files.err;
  // The merge is listed against its first parent: main already had c.txt, so only the file from
  // side is new.
  EXPECT_EQ(files.out, "commit=" + merge_ + "\ncount=1\npath=dir/b.txt\n");

  auto search = probe({"search-text", path(), merge_});
  ASSERT_EQ(search.exit_code, 0) << search.out << search.err;
  // The search text is in lower case, including HEAD, and joins id, refs, author and subject with
  // spaces.
  EXPECT_EQ(search.out, merge_ + " head -> refs/heads/main ovix test merge side\n");
}

TEST_F(ReadProbe, RefsAndStashes) {
  repo_.git("tag v1 " + root_);
  auto refs = probe({"refs", path()});
  ASSERT_EQ(refs.exit_code, 0) << refs.out << refs.err;
  // A lightweight tag has no object of its own, so id and target are both the root commit. No
  // remote is set up, hence no upstream.
  EXPECT_EQ(refs.out, "branch full_name=refs/heads/main name=main id=" + merge_ +
                          " upstream=(none) ahead=0 behind=0 head=true\n"
                          "branch full_name=refs/heads/side name=side id=" + side_ +
                          " upstream=(none) ahead=0 behind=0 head=false\n"
                          "tag full_name=refs/tags/v1 name=v1 id=" + root_ + " target=" + root_ + "\n");

  repo_.dir().write("a.txt", "changed\n");
  repo_.dir().write("new.txt", "n\n");
  repo_.git("stash push -q -u -m work");
  auto stashes = probe({"stashes", path()});
  ASSERT_EQ(stashes.exit_code, 0) << stashes.out << stashes.err;
  const std::string stash = trimmed(repo_.git("rev-parse stash@{0}"));
  // The first parent of a stash is the commit HEAD pointed to when it was made, here the merge.
  EXPECT_TRUE(stashes.out.starts_with("stash selector=stash@{0} id=" + stash + " ordinal=0 first_parent=" + merge_))
      << stashes.out;
  // Git keeps files stashed with -u in a separate parent commit, yet new.txt must be listed next
  // to the tracked a.txt.
  EXPECT_TRUE(stashes.out.ends_with(" subject=On main: work\n  path=a.txt\n  path=new.txt\n")) << stashes.out;

  auto not_repo = probe({"refs", (repo_.dir() / ".git" / "nowhere").string()});
  EXPECT_EQ(not_repo.exit_code, 1);
  EXPECT_TRUE(not_repo.out.starts_with("error: Git exited unsuccessfully")) << not_repo.out;
}

}  // namespace
}  // namespace ovix::git::history
