// The patch parser on real Git output from throw-away repositories, run with the options the
// acquisition uses: renames, copies, mode changes, binary files, gitlinks, a conflict's combined
// diff, a no-index diff, CRLF lines, quoted and spaced names. Each record is written out.
#include <gtest/gtest.h>

#include "git/diff/acquire_exact_diff.hpp"
#include "git/diff/patch_parser.hpp"
#include "support/git_repo.hpp"
#include "support/patch_text.hpp"

namespace ovix::git::diff {
namespace {

using test::patch_text;

// Fixed prefixes and switched-off colour, external diff and text conversion keep a user's Git
// configuration from changing the text. --full-index prints whole object ids, and
// --submodule=short prints the "Subproject commit" lines that the gitlink test reads.
const std::string kPatchOptions =
    "--patch --no-ext-diff --no-textconv --no-color --full-index --find-renames --find-copies --unified=3 "
    "--src-prefix=a/ --dst-prefix=b/ --submodule=short";

// The 3 matches --unified=3 above. The parser gets Git's output separately, so the request does
// not choose what is diffed here; it goes into the record ids.
const DiffRequest kRequest{{}, {DiffTarget::Index{}}, 3, false};

// Git ends a printed commit id with a line feed, which would break the expected text that the id
// is pasted into. The empty check must come first, because back() on an empty string is undefined.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Every byte of each file lands once in its header or one of its hunks, in order.
std::string reassembled(const ParsedPatch& parsed) {
  // This equals the input only when no header text follows a hunk, because a file's header is
  // written whole before its hunks. A combined diff does not fit, since its hunk header line is
  // kept in neither place.
  std::string out;
  for (const auto& file : parsed.files) {
    out += file.header;
    for (const auto& hunk : file.hunks) out += hunk.patch;
  }
  return out;
}

// One commit is made, then changes of many kinds are staged on top, so a single diff exercises the
// dispatch between them. The records come in Git's path order, with a rename or copy placed by its
// new name.
TEST(PatchParserGit, StagedChangesOfEveryKind) {
  test::GitRepo repo;
  // base.txt is edited in the same step that copies it. That matters, because --find-copies alone
  // considers only files changed in the same diff as copy sources. Without the edit, copy.txt
  // would be reported as an added file.
  repo.sh(
      "printf '1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n' > base.txt && printf 'r\\ne\\nn\\n' > ren.txt && "
      "printf 'keep\\n' > mode.sh && printf 'x\\0y' > bin.dat && printf 'a\\r\\nb\\r\\n' > crlf.txt && "
      "printf last > nonl.txt && printf 'q\\n' > 'tab\t\"q\".txt' && printf 'e\\n' > 'é.txt' && mkdir sp && "
      "printf 'sp\\n' > 'sp/my file' && ln -s base.txt link && printf 'g\\n' > gone.txt && "
      "git add -A && git commit -qm one && "
      "cp base.txt copy.txt && printf '9\\n' >> copy.txt && printf '1\\n2\\n3\\n4\\n5\\n6\\n7\\nEIGHT\\n' > base.txt && "
      "git mv ren.txt named.txt && chmod +x mode.sh 'sp/my file' && printf 'x\\0z' > bin.dat && "
      "printf 'a\\r\\nB\\r\\n' > crlf.txt && printf 'last\\nmore' > nonl.txt && printf 'Q\\n' > 'tab\t\"q\".txt' && "
      "printf 'E\\n' > 'é.txt' && : > empty && printf 'n\\n' > 'sp/new file' && ln -sf crlf.txt link && "
      "git rm -q gone.txt && git add -A");
  // The output is kept in a variable because the byte-for-byte comparison at the end needs exactly
  // the text that was parsed.
  const std::string output = repo.git("diff --cached " + kPatchOptions);
  auto parsed = parse_patch(output, false, kRequest);
  ASSERT_TRUE(parsed.has_value()) << display(parsed.error());
  EXPECT_EQ(patch_text(*parsed),
            "file Modified old=base.txt new=base.txt "
            "ids=535d2b01d3397c2228490875defc92370602ca46..5be12ea3c7a281e658adc76d89b0885818824b13 "
            "modes=100644,100644 sim=- special=none\n"
            "hunk -5,4 +5,4 ws=0 |@@ -5,4 +5,4 @@|\n"
            "  ctx 5 5 lf |5|\n"
            "  ctx 6 6 lf |6|\n"
            "  ctx 7 7 lf |7|\n"
            "  del 8 - lf |8|\n"
            "  add - 8 lf |EIGHT|\n"
            "file Binary old=bin.dat new=bin.dat "
            "ids=d5d0b8b4c4c9e936890870f6799cfbb5ba984470..4a270318359d8c2a960136495bceeae9eee22424 "
            "modes=100644,100644 sim=- special=binary:|Binary files a/bin.dat and b/bin.dat differ|\n"
            "file Copied old=base.txt new=copy.txt "
            "ids=535d2b01d3397c2228490875defc92370602ca46..07193989308c972f8a2d0f1b3a15c29ea4ac565b "
            "modes=100644,100644 sim=88 special=none\n"
            "hunk -6,3 +6,4 ws=0 |@@ -6,3 +6,4 @@|\n"
            "  ctx 6 6 lf |6|\n"
            "  ctx 7 7 lf |7|\n"
            "  ctx 8 8 lf |8|\n"
            "  add - 9 lf |9|\n"
            "file Modified old=crlf.txt new=crlf.txt "
            "ids=c30dea8a3641ea99b125d04d599d843712292759..57213eb83ef3f1e415377068174df7163bde6a27 "
            "modes=100644,100644 sim=- special=none\n"
            "hunk -1,2 +1,2 ws=0 |@@ -1,2 +1,2 @@|\n"
            "  ctx 1 1 crlf |a|\n"
            "  del 2 - crlf |b|\n"
            "  add - 2 crlf |B|\n"
            // No "---" line names /dev/null here: the "new file mode" line says the old side is absent.
            "file Added old=- new=empty "
            "ids=0000000000000000000000000000000000000000..e69de29bb2d1d6434b8b29ae775ad8c2e48c5391 "
            "modes=-,100644 sim=- special=none\n"
            "file Deleted old=gone.txt new=- "
            "ids=01058d844a98d293a3b03a8615a34700e4ed2be3..0000000000000000000000000000000000000000 "
            "modes=100644,- sim=- special=none\n"
            "hunk -1,1 +0,0 ws=0 |@@ -1 +0,0 @@|\n"
            "  del 1 - lf |g|\n"
            "file Modified old=link new=link "
            "ids=8286e959cff43df99673fa7f155037bcd4a91551..3c1d45366e0c1807366a1685f3a2577d371f0467 "
            "modes=120000,120000 sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  del 1 - none |base.txt|\n"
            "  eol - - none old |No newline at end of file|\n"
            "  add - 1 none |crlf.txt|\n"
            "  eol - - none new |No newline at end of file|\n"
            "file ModeChanged old=mode.sh new=mode.sh ids=-..- modes=100644,100755 sim=- special=none\n"
            "file Renamed old=ren.txt new=named.txt ids=-..- modes=-,- sim=100 special=none\n"
            "file Modified old=nonl.txt new=nonl.txt "
            "ids=1c1206e8bf4337e96dad9a6d139628852077558d..a9ebee0056dd1bf3b3cb89ff905c573d58a86566 "
            "modes=100644,100644 sim=- special=none\n"
            "hunk -1,1 +1,2 ws=0 |@@ -1 +1,2 @@|\n"
            "  del 1 - none |last|\n"
            "  eol - - none old |No newline at end of file|\n"
            "  add - 1 lf |last|\n"
            "  add - 2 none |more|\n"
            "  eol - - none new |No newline at end of file|\n"
            // Only the "diff --git" line names it: Git's own split keeps the space.
            "file ModeChanged old=sp/my file new=sp/my file ids=-..- modes=100644,100755 sim=- special=none\n"
            // Git ends the "+++" name with a tab because it holds a space.
            "file Added old=- new=sp/new file "
            "ids=0000000000000000000000000000000000000000..8ba3a16384aacc37d01564b28401755ce8053f51 "
            "modes=-,100644 sim=- special=none\n"
            "hunk -0,0 +1,1 ws=0 |@@ -0,0 +1 @@|\n"
            "  add - 1 lf |n|\n"
            "file Modified old=tab\\x09\"q\".txt new=tab\\x09\"q\".txt "
            "ids=bca70f35318f31dd1d1d1d2d2e64c19b880899ff..73c52c3e3cfc5ae440c58f7e46b7df0aff0f3cbb "
            "modes=100644,100644 sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  del 1 - lf |q|\n"
            "  add - 1 lf |Q|\n"
            "file Modified old=\\xc3\\xa9.txt new=\\xc3\\xa9.txt "
            "ids=d905d9da82c97264ab6f4920e20242e088850ce9..1c507261389e25abfe3620ddd348c73f4eb3b91e "
            "modes=100644,100644 sim=- special=none\n"
            "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
            "  del 1 - lf |e|\n"
            "  add - 1 lf |E|\n");
  // The record text above does not show the "---" and "+++" lines or other header text, so this
  // comparison catches bytes lost or doubled there.
  EXPECT_EQ(reassembled(*parsed), output);
  auto again = parse_patch(repo.git("diff --cached " + kPatchOptions), false, kRequest);
  EXPECT_EQ(again, parsed) << "the same state gives the same records and ids";
}

// The submodule has both moved to a new commit and been edited without a commit, so one record
// must carry two commits and the dirty flag.
TEST(PatchParserGit, GitlinkWithNewCommitAndChangedFiles) {
  test::GitRepo repo;
  // Adding sub records its current commit as a gitlink. The later inner commit moves the work tree
  // past that record, and the final echo changes a tracked file, which makes Git append "-dirty"
  // to the new commit.
  repo.sh(
      "mkdir sub && git -C sub init -q && echo s > sub/s && git -C sub add s && git -C sub commit -qm s && "
      "git add sub 2>/dev/null && git commit -qm one && "
      "echo t > sub/t && git -C sub add t && git -C sub commit -qm t && echo x >> sub/s");
  // HEAD:sub resolves to the commit recorded in the outer repository, not to the submodule's own
  // HEAD. The ids depend on commit times and identity, so they are asked for at run time instead
  // of being written out.
  const std::string old_commit = trimmed(repo.git("rev-parse HEAD:sub"));
  const std::string new_commit = trimmed(repo.git("-C sub rev-parse HEAD"));
  auto parsed = parse_patch(repo.git("diff " + kPatchOptions), false, kRequest);
  ASSERT_TRUE(parsed.has_value());
  // The "-dirty" suffix is cut from the commit in the special part and becomes the closing 1,
  // while the hunk line keeps it as Git printed it.
  EXPECT_EQ(patch_text(*parsed),
            "file Submodule old=sub new=sub ids=" + old_commit + ".." + new_commit +
                " modes=160000,160000 sim=- special=submodule:" + old_commit + ":" + new_commit +
                ":1\n"
                "hunk -1,1 +1,1 ws=0 |@@ -1 +1 @@|\n"
                "  del 1 - lf |Subproject commit " + old_commit + "|\n"
                "  add - 1 lf |Subproject commit " + new_commit + "-dirty|\n");
}

// During a conflict Git compares the file with both sides at once and prints hunks that start with
// "@@@". Their lines have two marker columns, so they cannot become ordinary hunk lines, and the
// record has no hunks.
TEST(PatchParserGit, ConflictIsACombinedDiff) {
  test::GitRepo repo;
  repo.sh(
      "printf 'a\\nb\\n' > f && git add f && git commit -qm one && git checkout -qb other && "
      "printf 'a\\nother\\n' > f && git commit -qam other && git checkout -q main && printf 'a\\nmain\\n' > f && "
      "git commit -qam main && ! git merge -q other >/dev/null 2>&1");
  const std::string output = repo.git("diff " + kPatchOptions);
  auto parsed = parse_patch(output, false, {{}, {DiffTarget::Worktree{}}, 3, false});
  ASSERT_TRUE(parsed.has_value());
  // The old id holds both parents joined by a comma, exactly as the index line gives them. The new
  // id is all zeros because the conflicted file exists only in the work tree, and this index line
  // carries no mode.
  EXPECT_EQ(patch_text(*parsed),
            "file Modified old=f new=f "
            "ids=dca917f3f9346f8d3689f066c9447e3d007c57fd,63774a084c6882eae11253227b3b124d0d72d6e3.."
            "0000000000000000000000000000000000000000 modes=-,- sim=- special=combined\n");
  // The expected header is the output minus its "@@@" line. The first part stops just before that
  // line, and the second starts at the context line "  a", whose two leading spaces are the two
  // marker columns. The + 1 skips the line feed that the search also matched.
  EXPECT_EQ(parsed->files[0].header, output.substr(0, output.find("@@@"))+ output.substr(output.find("\n  a\n") + 1))
      << "the combined hunk's lines are header text";
}

// An untracked file is not part of a plain diff, so it is compared with /dev/null. The old side is
// therefore absent and the file counts as added.
TEST(PatchParserGit, NoIndexDiffOfAnUntrackedFile) {
  test::GitRepo repo;
  repo.sh("printf 'u\\r\\nv' > 'u .txt'");
  // With --no-index Git exits with 1 when the files differ, which here is the wanted result. The
  // final test accepts exactly that status, so an equal pair or a real failure still breaks the
  // script. There is no --full-index in this command, hence the seven-digit ids below.
  const std::string output = repo.sh(
      "git diff --no-index --patch --no-ext-diff --no-textconv --no-color --unified=3 --src-prefix=a/ "
      "--dst-prefix=b/ -- /dev/null 'u .txt'; test $? = 1");
  auto parsed = parse_patch(output, false, {{"u .txt"}, {DiffTarget::Worktree{}}, 3, false});
  ASSERT_TRUE(parsed.has_value());
  // The file is "u", a carriage return and line feed, then "v" without an ending, so the two added
  // lines end differently.
  EXPECT_EQ(patch_text(*parsed),
            "file Added old=- new=u .txt ids=0000000..6c409be modes=-,100644 sim=- special=none\n"
            "hunk -0,0 +1,2 ws=0 |@@ -0,0 +1,2 @@|\n"
            "  add - 1 crlf |u|\n"
            "  add - 2 none |v|\n"
            "  eol - - none new |No newline at end of file|\n");
}

// Names that are not UTF-8 are legal on Linux; each keeps its bytes, through Git's quoting, so the
// commands about that file can name it exactly.
TEST(PatchParserGit, PathsThatAreNotUtf8) {
  test::GitRepo repo;
  // The first name is built by the shell's printf from an octal escape, while the second has its
  // raw byte in the C++ literal. Both reach the file system as single bytes that are not valid
  // UTF-8. Only the first file is changed after the commit.
  repo.sh(
      "printf 'x\\n' > \"$(printf '\\377.txt')\" && printf 'a\\n' > 'caf\xe9' && git add -A && "
      "git commit -qm one && printf 'y\\n' > \"$(printf '\\377.txt')\"");
  auto worktree = parse_patch(repo.git("diff " + kPatchOptions), false, kRequest);
  ASSERT_TRUE(worktree.has_value());
  // The size is asserted before files[0] is read, because an index into an empty vector is
  // undefined.
  ASSERT_EQ(worktree->files.size(), 1u);
  // The comparison is between paths built from raw bytes. A parser that replaced the bad byte with
  // a substitute character would fail here.
  EXPECT_EQ(worktree->files[0].old_path, std::filesystem::path("\xff.txt"));
  EXPECT_EQ(worktree->files[0].new_path, std::filesystem::path("\xff.txt"));
  ASSERT_EQ(worktree->files[0].hunks.size(), 1u);

  // A mode change alone names the path only on the "diff --git" line.
  repo.sh("git checkout -q . && chmod +x \"$(printf '\\377.txt')\"");
  auto parsed = parse_patch(repo.git("diff " + kPatchOptions), false, kRequest);
  ASSERT_TRUE(parsed.has_value());
  // The content was restored before the chmod, so there is no index line, path line or hunk, and
  // both names come from splitting the quoted "diff --git" line.
  EXPECT_EQ(patch_text(*parsed),
            "file ModeChanged old=\\xff.txt new=\\xff.txt ids=-..- modes=100644,100755 sim=- special=none\n");

  // A commit holding such names (a rename among them), read with the acquisition's own command.
  repo.sh("git mv 'caf\xe9' 'caf\xe8' && git commit -qam two");
  // The commit holds two changes: the rename and the executable bit still set from the step
  // before, which commit -a picks up.
  const DiffRequest commit{{}, {DiffTarget::Commit{"HEAD"}}, 3, false};
  std::string args;
  // Each argument is put in single quotes because the command is passed on as one string. This
  // works only while no argument contains a single quote itself.
  for (const auto& arg : patch_command_args(commit)) args += " '" + arg + "'";
  auto shown = parse_patch(repo.git(args), false, commit);
  ASSERT_TRUE(shown.has_value());
  std::vector<std::pair<std::string, std::string>> names;
  // Both optional paths are dereferenced, so each file must have an old and a new side. A rename
  // and a mode change do. An added or deleted file would make this undefined.
  for (const auto& file : shown->files) names.emplace_back(file.old_path->native(), file.new_path->native());
  // Native strings are compared so that the exact bytes count. The name starting with "c" sorts
  // before the one starting with 0xff, which fixes the order.
  EXPECT_EQ(names,
            (std::vector<std::pair<std::string, std::string>>{{"caf\xe9", "caf\xe8"}, {"\xff.txt", "\xff.txt"}}));
}

}  // namespace
}  // namespace ovix::git::diff
