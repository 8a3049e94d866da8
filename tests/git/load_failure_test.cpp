/*
 * Checks by tables how a GitProcessError turns into a LoadFailureKind and how a GitReadError turns
 * into a whole LoadFailure through the history, refs and stash maps. The first test sends process
 * errors through the kind function and then through the three maps; the second sends
 * malformed-output texts through one map a row.
 */
#include "git/load_failure.hpp"

#include <gtest/gtest.h>

namespace ovix::git {
namespace {

using namespace std::chrono_literals;
using E = GitProcessError;
using platform::IoError;

// Four errors keep a kind of their own: spawn, output limit, cancel and timeout. The other six
// rows share Command, so within a LoadFailure the message alone tells those apart.
TEST(LoadFailureMap, KindOfEveryProcessError) {
  struct Case {
    GitProcessError error;
    LoadFailureKind kind;
  } cases[] = {
      {{E::Spawn{IoError::other("program not found")}}, LoadFailureKind::Spawn},
      {{E::ProcessTree{"x"}}, LoadFailureKind::Command},
      {{E::Capture{GitStream::Stdout}}, LoadFailureKind::Command},
      {{E::Wait{IoError::other("x")}}, LoadFailureKind::Command},
      {{E::Read{GitStream::Stderr, IoError::other("x")}}, LoadFailureKind::Command},
      {{E::WriteStdin{IoError::other("x")}}, LoadFailureKind::Command},
      {{E::OutputLimit{GitStream::Stdout, 1}}, LoadFailureKind::OutputLimit},
      {{E::Cancelled{}}, LoadFailureKind::Cancelled},
      {{E::TimedOut{30s}}, LoadFailureKind::TimedOut},
      {{E::Exited{"boom", 1, false}}, LoadFailureKind::Command},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_failure_kind(c.error), c.kind) << c.error.display();
    // Through every map a Git error keeps its own text, unprefixed, and no path.
    for (auto map : {&history_failure, &refs_failure, &stash_failure}) {
      EXPECT_EQ(map(GitReadError::git(c.error)), (LoadFailure{c.error.display(), std::nullopt, c.kind}));
    }
  }
}

TEST(LoadFailureMap, MalformedOutput) {
  struct Case {
    LoadFailure (*map)(const GitReadError&);
    std::string_view text;
    const char* message;
  } cases[] = {
      {&history_failure, kTextFieldNotUtf8, "Git returned malformed commit history: text field was not UTF-8"},
      {&history_failure, kDetailsFieldsMissing,
       "Git returned malformed commit history: commit details did not contain the expected NUL-delimited fields"},
      {&refs_failure, kRefFieldNotUtf8, "Git returned malformed refs: ref field was not UTF-8"},
      {&stash_failure, kRecordFieldsMissing,
       "Git returned malformed stashes: record did not contain the expected NUL-delimited fields"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.map(GitReadError::malformed(c.text)), (LoadFailure{c.message, std::nullopt, LoadFailureKind::InvalidData}));
  }
  // Pins the numbers at compile time: an enumerator put in ahead of InvalidData would shift it
  // from 6 and stop the build.
  static_assert(static_cast<int>(LoadFailureKind::InvalidData) == 6 && static_cast<int>(LoadFailureKind::Io) == 0);
}

}  // namespace
}  // namespace ovix::git
