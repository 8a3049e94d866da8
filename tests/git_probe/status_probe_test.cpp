// The probe's context, status-parse and tree subcommands print what the loaders found.
#include <gtest/gtest.h>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ovix::probe {
namespace {

// Puts the tool's path in front of the arguments, so a test lists just the subcommand and its
// operands. The vector is taken by value, so the insertion changes this function's own copy.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

TEST(StatusProbe, StatusParsePrintsEveryFieldOrTheError) {
  test::TempDir dir;
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
  // NULs are appended as single characters because one inside a literal would end it on conversion
  // to std::string. In the rename record the new path comes first and the old one follows its own
  // NUL.
  std::string output = "2 R. N... 100644 100644 100755 " + a + " " + b + " R90 new\tname" + '\0' + "old" + '\0' +
                       "u UU S.M. 100644 100644 100644 100644 " + a + " " + b + " " + c + " both" + '\0';
  // Only `both` exists in the directory besides the status file, hence presence=present for it and
  // presence=missing for the renamed path.
  dir.write("status", output);
  dir.write("both", "x");
  auto good = probe({"status-parse", dir.path().string(), (dir / "status").string()});
  EXPECT_EQ(good.exit_code, 0);
  // The conflict is printed before the rename, the reverse of the input order. Its index_id is the
  // stage 2 id, and the tab in the new path comes out as a backslash and a t, which keeps the
  // entry on one line.
  EXPECT_EQ(good.out,
            "entries=2\n"
            "entry XY=UU conflict=both-modified index_mode=100644 worktree_mode=100644 index_id=" + b +
                " stages=1:100644:" + a + ",2:100644:" + b + ",3:100644:" + c +
                " sub=S.M. presence=present original=- path=both\n"
                "entry XY=R. conflict=- index_mode=100644 worktree_mode=100755 index_id=" + b +
                " stages=- sub=N... presence=missing original=old path=new\\tname\n");

  // The valid first record must not be printed: one bad record turns the whole output into the
  // error.
  dir.write("bad", std::string("? ok") + '\0' + "x\x01" + '\0');
  auto bad = probe({"status-parse", dir.path().string(), (dir / "bad").string()});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "error: status contains an unsupported record type 'x'\n");
}

TEST(StatusProbe, TreeDrawsRowsWithPrefixes) {
  auto rows = probe({"tree", "b.txt", "a/x", "a/y/z"});
  EXPECT_EQ(rows.exit_code, 0);
  EXPECT_EQ(rows.out,
            "rows=5\n"
            "row    ├─ folder a\n"
            "row    │  ├─ file a/x\n"
            "row    │  └─ folder a/y\n"
            "row    │     └─ file a/y/z\n"
            "row    └─ file b.txt\n");
  auto kept = probe({"tree", "--keep", "a", "a/b"});
  // The file `a` is drawn at the top level, beside the folder of the same name.
  EXPECT_EQ(kept.out, "rows=3\nrow    ├─ folder a\nrow    └─ file a\nrow    │  └─ file a/b\n");
}

TEST(StatusProbe, ContextPrintsTheLoad) {
  test::GitRepo repo;
  std::string id = repo.commit_file("keep/f", "1\n", "one");
  // Leaves one unstaged change (keep/f), one staged new file (new/deep/g) and one untracked file
  // (top).
  repo.sh("printf 2 > keep/f && mkdir -p new/deep && printf 3 > new/deep/g && git add new && printf 4 > top");
  // worktree_root and git_dir are printed with symbolic links resolved, while repository_path
  // repeats the argument as given.
  std::string root = std::filesystem::canonical(repo.path()).string();
  // Collapsing `new` removes the rows below it but not the folder lines, so new/deep still has its
  // counts.
  auto out = probe({"context", repo.path().string(), "--collapse", "new"});
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_EQ(out.out.substr(0, out.out.find("entries=")),
            "load=ready\n"
            "repository_path=" + repo.path().string() + "\n"
            "generation=0\n"
            "worktree_root=" + root + "\n"
            "git_dir=" + root + "/.git\n"
            "head=branch main " + id + "\n"
            "upstream=-\n"
            "operation=-\n");
  EXPECT_EQ(out.out.substr(out.out.find("folders=")),
            "folders=3\n"
            "folder conflicted=0 index=254 worktree=1 missing=0 path=keep\n"
            "folder conflicted=0 index=0 worktree=254 missing=0 path=new\n"
            "folder conflicted=0 index=0 worktree=254 missing=0 path=new/deep\n"
            "rows=4\n"
            "row    ├─ folder keep\n"
            "row    │  └─ file keep/f\n"
            "row    ├─ folder new\n"
            "row    └─ file top\n"
            "staged=1 conflicted=0\n"
            "commit=ready\n"
            "amend=ready\n");

  test::TempDir plain;
  auto not_repo = probe({"context", plain.path().string()});
  EXPECT_EQ(not_repo.out, "load=not-repository\n");
  auto missing = probe({"context", (plain / "gone").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "failure_kind=Io\nfailure_path=" + (plain / "gone").string() +
                             "\nerror: could not access repository path '" + (plain / "gone").string() +
                             "': No such file or directory (os error 2)\n");
}

}  // namespace
}  // namespace ovix::probe
