/*
 * Checks how raw Git output becomes repository facts: the kind and paths of a repository, the
 * state of HEAD, and the failure shown when something goes wrong. No Git runs here; `output`
 * builds the exit code and the two streams by hand, and the parsers get those directly. Flags and
 * object IDs are held to strict forms, whereas paths and branch names keep their bytes even when
 * these are not UTF-8. Error cases compare the full displayed text, so a change of wording breaks
 * them.
 */
#include "git/repository/probe_fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ovix::git::repository {
namespace {

// Standard error comes last and defaults to empty, since most cases turn on the exit code and
// standard output alone.
GitOutput output(std::int32_t code, std::string out, std::string err = {}) {
  GitOutput o;
  o.exit_code = code;
  o.stdout_bytes = std::move(out);
  o.stderr_bytes = std::move(err);
  return o;
}

std::string error_text(const RepositoryError& error) { return error.display(); }

// Forty hexadecimal digits, the length of a SHA-1 object ID.
const std::string kId(40, 'a');

TEST(ProbeFields, LinesBoolsAndPaths) {
  // Drops the carriage return before a line feed, skips the blank line, and accepts a last line
  // without a line feed, so three line ends give two fields.
  EXPECT_EQ(probe_lines("true\r\n\nfalse").value(), (std::vector<std::string_view>{"true", "false"}));
  // One bad byte fails the whole output, even though the line before it is readable.
  EXPECT_EQ(error_text(probe_lines("ok\n\xff\n").error()), "Git returned malformed repository metadata: metadata is not UTF-8");
  EXPECT_TRUE(parse_bool("true").value());
  EXPECT_FALSE(parse_bool("false").value());
  // The match is exact: other case, a trailing space, a number and an empty field are all refused
  // rather than read as false.
  for (const char* bad : {"TRUE", "true ", "1", ""}) {
    EXPECT_EQ(error_text(parse_bool(bad).error()),
              "Git returned malformed repository metadata: repository-kind probe returned a non-boolean field");
  }
  EXPECT_EQ(path_from_git("/srv/r\xc3\xa9po"), std::filesystem::path("/srv/r\xc3\xa9po"));
  // Unlike the metadata lines, a path may hold a byte that is not UTF-8, and it comes back
  // unchanged, so it still names the same file.
  EXPECT_EQ(path_from_git("/srv/r\xe9po").native(), "/srv/r\xe9po");
}

// One command answers four questions in order: inside a working tree, bare, git directory, top
// level. Exit code 128 is not an error by itself, because a bare repository has no top level and
// Git fails only after printing the first three answers.
TEST(ProbeFields, OneProbeGivesTheKindAndThePaths) {
  using K = RepositoryKind;
  struct Case {
    const char* what;
    GitOutput probe;
    K kind;
    std::string git_dir;
    std::optional<std::string> root;
  };
  // Bare is decided before the working tree: with `true` for both, the `/b` on the fourth line is
  // dropped and no root is given. With `false` for both, the git directory is dropped too.
  const Case cases[] = {
      {"working tree", output(0, "true\nfalse\n/r/.git\n/r\n"), K::WorkTree, "/r/.git", "/r"},
      {"bare stops before the top level", output(128, "false\ntrue\n/b.git\n", "fatal: must be run in a work tree\n"),
       K::Bare, "/b.git", std::nullopt},
      {"bare wins", output(0, "true\ntrue\n/b.git\n/b\n"), K::Bare, "/b.git", std::nullopt},
      {"inside a git directory", output(128, "false\nfalse\n/r/.git\n", "fatal: must be run in a work tree\n"),
       K::NotRepository, "", std::nullopt},
      {"outside", output(128, "", "fatal: not a git repository (or any parent)\n"), K::NotRepository, "",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto location = location_from_probe(c.probe);
    ASSERT_TRUE(location) << error_text(location.error());
    EXPECT_EQ(location->kind, c.kind);
    EXPECT_EQ(location->git_dir, std::filesystem::path(c.git_dir));
    EXPECT_EQ(location->worktree_root, c.root ? std::optional<std::filesystem::path>(*c.root) : std::nullopt);
  }

  const std::string prefix = "Git returned malformed repository metadata: ";
  // The two flags are read first, then the paths, so `maybe` is reported as a bad flag although
  // its paths are fine. A path needs its closing line feed: `/r` without one counts as a missing
  // field, not as a root.
  const std::pair<GitOutput, std::string> failures[] = {
      {output(0, "true\n"), "repository-kind probe returned an unexpected number of fields"},
      {output(0, "maybe\nfalse\n/r/.git\n/r\n"), "repository-kind probe returned a non-boolean field"},
      {output(0, "true\nyes\n/r/.git\n/r\n"), "repository-kind probe returned a non-boolean field"},
      {output(0, "true\nfalse\n/r/.git\n"), "worktree discovery returned an unexpected number of fields"},
      {output(0, "true\nfalse\n/r/.git\n/r"), "worktree discovery returned an unexpected number of fields"},
      {output(0, "true\nfalse\n/r/.git\n/r\n/x\n"),
       "a path of the repository holds a line break, so Git's lines do not tell its paths apart"},
      {output(128, "false\ntrue\n"), "path lookup returned an unexpected number of fields"},
  };
  for (const auto& [probe, text] : failures) {
    SCOPED_TRACE(probe.stdout_bytes);
    auto location = location_from_probe(probe);
    ASSERT_FALSE(location);
    EXPECT_EQ(error_text(location.error()), prefix + text);
  }

  // A failure before the kind lines, or after them inside a working tree, is Git's own.
  for (const auto& probe : {output(128, "", "fatal: detected dubious ownership\n"),
                            output(128, "true\nfalse\n", "fatal: detected dubious ownership\n")}) {
    // With `true` and `false` printed and then code 128, the kind is already a working tree, so a
    // missing path cannot be put down to being bare. The message keeps Git's own text without its
    // final line feed.
    auto other = location_from_probe(probe);
    ASSERT_FALSE(other);
    EXPECT_EQ(context_failure(other.error()),
              (LoadFailure{"Git exited unsuccessfully (Some(128)): fatal: detected dubious ownership", std::nullopt,
                           LoadFailureKind::Command}));
  }
}

// A path is every byte up to its own line feed. When one holds a line feed, the git directory
// asked alone says where it ends; a bare repository's ends where the output does.
TEST(ProbeFields, PathsWithLineBreaks) {
  using K = RepositoryKind;
  struct Case {
    const char* what;
    GitOutput probe;
    // Git's answer when asked for the git directory and nothing else, final line feed included. It
    // is absent where the first probe is clear without it.
    std::optional<std::string> git_dir_alone;
    K kind;
    std::string git_dir;
    std::optional<std::string> root;
  };
  // In the second case the paths part is `/x/nl`, `/p/.git`, `/x/nl`, `/p`, one per line. The
  // separate answer matches the first two lines, so these are the git directory, and the rest,
  // less its last line feed, is the root. An empty line inside a root is kept, as in `/a\n\n/w`.
  const Case cases[] = {
      {"a carriage return ends a folder name", output(0, "true\nfalse\n/r\r/.git\n/r\r\n"), std::nullopt,
       K::WorkTree, "/r\r/.git", "/r\r"},
      {"a line feed in both paths", output(0, "true\nfalse\n/x/nl\n/p/.git\n/x/nl\n/p\n"), "/x/nl\n/p/.git\n",
       K::WorkTree, "/x/nl\n/p/.git", "/x/nl\n/p"},
      {"a linked worktree's root alone", output(0, "true\nfalse\n/m/.git/worktrees/w\n/a\n\n/w\n"),
       "/m/.git/worktrees/w\n", K::WorkTree, "/m/.git/worktrees/w", "/a\n\n/w"},
      {"the git directory alone", output(0, "true\nfalse\n/a\n/.git/worktrees/w\n/w\n"), "/a\n/.git/worktrees/w\n",
       K::WorkTree, "/a\n/.git/worktrees/w", "/w"},
      {"bare ends where the output does", output(128, "false\ntrue\n/b\nc.git\n", "fatal: must be run in a work tree\n"),
       std::nullopt, K::Bare, "/b\nc.git", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto location = location_from_probe(c.probe, c.git_dir_alone);
    ASSERT_TRUE(location) << error_text(location.error());
    EXPECT_EQ(location->kind, c.kind);
    // Compares the raw text, because comparing `path` objects goes element by element and would
    // accept a doubled separator.
    EXPECT_EQ(location->git_dir.native(), c.git_dir);
    EXPECT_EQ(location->worktree_root, c.root ? std::optional<std::filesystem::path>(*c.root) : std::nullopt);
  }

  // Four lines stand where two paths are due, and nothing in them says where the first path ends,
  // so without the second answer the probe is refused.
  const std::string both = "true\nfalse\n/x/nl\n/p/.git\n/x/nl\n/p\n";
  EXPECT_EQ(error_text(location_from_probe(output(0, both)).error()),
            "Git returned malformed repository metadata: a path of the repository holds a line break, so Git's "
            "lines do not tell its paths apart");
  // The git directory alone must be where the probe's answer begins, and a root must follow it.
  const std::string disagree = "a path of the repository holds a line break, and Git named the git directory "
                               "differently when asked alone";
  // The second entry differs from the probe by one trailing slash and is still a disagreement. The
  // last one matches the probe's whole answer, which leaves nothing over for the root.
  const std::pair<std::string, std::string> failures[] = {
      {"/x/other\n", disagree},
      {"/x/nl\n/p/.git/\n", disagree},
      {"\n", disagree},
      {"/x/nl\n/p/.git\n/x/nl\n/p\n", "worktree discovery returned an unexpected number of fields"},
  };
  for (const auto& [alone, text] : failures) {
    SCOPED_TRACE(alone);
    auto location = location_from_probe(output(0, both), alone);
    ASSERT_FALSE(location);
    EXPECT_EQ(error_text(location.error()), "Git returned malformed repository metadata: " + text);
  }
}

// The first output names the branch HEAD points to and the second gives its commit. Both
// succeeding means a branch, only the first an unborn branch, and only the second a detached HEAD.
TEST(ProbeFields, HeadFromTheTwoCommands) {
  using H = HeadState;
  EXPECT_EQ(head_from_outputs(output(0, "main\n"), output(0, kId + "\n")).value(), (H{H::Branch{"main", kId}}));
  EXPECT_EQ(head_from_outputs(output(0, "main\n"), output(128, "")).value(), (H{H::Unborn{"main"}}));
  EXPECT_EQ(head_from_outputs(output(1, ""), output(0, kId + "\n")).value(), (H{H::Detached{kId}}));
  // Codes 1 and 128 from the first command lead to the same result.
  EXPECT_EQ(head_from_outputs(output(128, ""), output(0, kId + "\n")).value(), (H{H::Detached{kId}}));
  std::string upper_64(64, 'F');
  // An ID of 64 digits is accepted as well, and its capitals are kept as they are.
  EXPECT_EQ(head_from_outputs(output(1, ""), output(0, upper_64)).value(), (H{H::Detached{upper_64}}));

  const std::string prefix = "Git returned malformed repository metadata: ";
  struct Case {
    GitOutput symbolic;
    GitOutput commit;
    std::string text;
  };
  // A successful command must give exactly one line: no line or two lines are an error, not a sign
  // of a detached or unborn HEAD. An ID of 39 digits gets the same message as one with a wrong
  // character.
  const Case cases[] = {
      {output(1, ""), output(128, ""), "HEAD is neither symbolic nor a commit"},
      {output(0, "a\nb\n"), output(0, kId), "branch name"},
      {output(0, ""), output(128, ""), "branch name"},
      {output(0, "main"), output(0, ""), "HEAD object ID"},
      {output(0, "main"), output(0, kId + "\n" + kId), "HEAD object ID"},
      {output(0, "main"), output(0, std::string(39, 'a')), "HEAD object ID is not hexadecimal"},
      {output(1, ""), output(0, std::string(39, 'a') + "g"), "HEAD object ID is not hexadecimal"},
      {output(0, "br-caf\xe9"), output(0, kId + "\xe9"), "metadata is not UTF-8"},  // the id stays strict
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text(head_from_outputs(c.symbolic, c.commit).error()), prefix + c.text) << c.text;
  }
}

// Git allows branch names that are not UTF-8; HEAD keeps the name's bytes, born or unborn.
TEST(ProbeFields, HeadBranchNameKeepsItsBytes) {
  using H = HeadState;
  // The names include a lone high byte, bytes that never occur in UTF-8, and a sequence cut short.
  // Valid UTF-8 is among them too, so that both sorts take the same route.
  for (const std::string name : {"br-caf\xe9", "\xff\xfe", "a/\x80", "caf\xc3\xa9", "\xe2\x82"}) {
    EXPECT_EQ(head_from_outputs(output(0, name + "\n"), output(0, kId + "\n")).value(), (H{H::Branch{name, kId}}))
        << testing::PrintToString(name);
    // Only the line ending is removed, here a carriage return and line feed; the name's own bytes
    // stay.
    EXPECT_EQ(head_from_outputs(output(0, name + "\r\n"), output(128, "")).value(), (H{H::Unborn{name}}))
        << testing::PrintToString(name);
  }
}

// Checks the three things a failure hands on: its text, the path concerned if there is one, and a
// kind that callers can test without reading the text.
TEST(RepositoryErrors, FailuresCarryTextPathAndKind) {
  struct Case {
    RepositoryError error;
    LoadFailure failure;
  };
  // The byte `\xff` in the path becomes the replacement character `\xef\xbf\xbd` in the text,
  // while the path member keeps the original byte. Only the two file access errors carry a path;
  // the others have none.
  const Case cases[] = {
      {RepositoryError{RepositoryError::AccessPath{"rel/p\xff", platform::IoError::from_errno(13)}},
       {"could not access repository path 'rel/p\xef\xbf\xbd': Permission denied (os error 13)",
        std::filesystem::path("rel/p\xff"), LoadFailureKind::Io}},
      {metadata_error("/r/.git", platform::IoError::from_errno(5)),
       {"could not inspect Git operation metadata '/r/.git': Input/output error (os error 5)",
        std::filesystem::path("/r/.git"), LoadFailureKind::Io}},
      {RepositoryError::malformed(kUpstreamName),
       {"Git returned malformed repository metadata: upstream name", std::nullopt, LoadFailureKind::InvalidData}},
      {RepositoryError{RepositoryError::Status{status::StatusParseError::malformed(status::kRenameRecord)}},
       {"status contains a malformed rename record", std::nullopt, LoadFailureKind::InvalidData}},
      {RepositoryError::git(GitProcessError{GitProcessError::TimedOut{std::chrono::seconds(30)}}),
       {"Git command timed out after 30s", std::nullopt, LoadFailureKind::TimedOut}},
      {RepositoryError::git(GitProcessError{GitProcessError::OutputLimit{GitStream::Stdout, 16777216}}),
       {"Git standard output exceeded the 16777216 byte limit", std::nullopt, LoadFailureKind::OutputLimit}},
  };
  for (const auto& c : cases) EXPECT_EQ(context_failure(c.error), c.failure);
}

}  // namespace
}  // namespace ovix::git::repository
