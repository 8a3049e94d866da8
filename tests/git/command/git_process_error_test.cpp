/*
 * Pins the exact text shown for Git process failures and for durations. Each table row builds one
 * value and compares its display() or format_duration() result with a fixed string. A separate
 * test ties the Kind enumeration to the order of the error variant's alternatives, since kind() is
 * expected to follow it.
 */
#include "git/command/git_process_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace ovix::git::command {
namespace {

using namespace std::chrono_literals;
using platform::IoError;
using E = GitProcessError;

TEST(GitProcessErrorText, EveryVariant) {
  // The errno rows expect Linux numbers and messages, such as 13 for EACCES. For Exited, standard
  // error is trimmed and the exit code shows as Some(1), or as None when there is no code; the
  // truncation flag does not alter the text.
  struct Case {
    GitProcessError error;
    const char* text;
  } cases[] = {
      {{E::Spawn{IoError::other("program not found")}}, "could not start Git: program not found"},
      {{E::Spawn{IoError::from_errno(EACCES)}}, "could not start Git: Permission denied (os error 13)"},
      {{E::ProcessTree{"no session"}}, "could not establish Git process-tree ownership: no session"},
      {{E::Capture{GitStream::Stderr}}, "could not capture Git standard error"},
      {{E::Wait{IoError::from_errno(ECHILD)}}, "could not wait for Git: No child processes (os error 10)"},
      {{E::Read{GitStream::Stdout, IoError::from_errno(EIO)}},
       "could not read Git standard output: Input/output error (os error 5)"},
      {{E::WriteStdin{IoError::from_errno(EPIPE)}}, "could not write Git standard input: Broken pipe (os error 32)"},
      {{E::OutputLimit{GitStream::Stdout, 2097152}}, "Git standard output exceeded the 2097152 byte limit"},
      {{E::OutputLimit{GitStream::Stderr, 33554432}}, "Git standard error exceeded the 33554432 byte limit"},
      {{E::Cancelled{}}, "Git command was cancelled"},
      {{E::TimedOut{30s}}, "Git command timed out after 30s"},
      {{E::TimedOut{1500ms}}, "Git command timed out after 1.5s"},
      {{E::Exited{"  boom \n", 1, false}}, "Git exited unsuccessfully (Some(1)): boom"},
      {{E::Exited{"fatal: x", 128, true}}, "Git exited unsuccessfully (Some(128)): fatal: x"},
      {{E::Exited{"", -1, false}}, "Git exited unsuccessfully (Some(-1)): "},
      {{E::Exited{"killed", std::nullopt, false}}, "Git exited unsuccessfully (None): killed"},
      // Unicode white space is trimmed too; invalid bytes become U+FFFD and are kept.
      {{E::Exited{"\xe3\x80\x80\xc2\xa0 bad \xff\t\r\n", 2, false}}, "Git exited unsuccessfully (Some(2)): bad \xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(GitProcessErrorText, KindFollowsVariantOrder) {
  EXPECT_EQ(GitProcessError{E::Spawn{}}.kind(), E::Kind::Spawn);
  EXPECT_EQ(GitProcessError{E::OutputLimit{}}.kind(), E::Kind::OutputLimit);
  EXPECT_EQ(GitProcessError{E::Exited{}}.kind(), E::Kind::Exited);
  // Exited has to stay the last Kind: its value plus one must equal the number of alternatives, so
  // adding an alternative without a matching Kind stops the build.
  static_assert(std::variant_size_v<E::Value> == static_cast<std::size_t>(E::Kind::Exited) + 1);
}

TEST(DurationText, ShortForm) {
  // The largest unit from seconds down that gives at least 1 is chosen, and trailing zeros of the
  // fraction are dropped: 1500ms becomes 1.5s, 250ms stays in milliseconds, and 3600s is not
  // turned into hours.
  struct Case {
    std::chrono::nanoseconds duration;
    const char* text;
  } cases[] = {
      {30s, "30s"},        {1s, "1s"},           {1500ms, "1.5s"},       {1001ms, "1.001s"},
      {1s + 1ns, "1.000000001s"}, {250ms, "250ms"}, {1500us, "1.5ms"}, {12us, "12\u00b5s"},
      {7ns, "7ns"},        {0ns, "0ns"},         {3600s, "3600s"},
  };
  for (const auto& c : cases) EXPECT_EQ(command::format_duration(c.duration), c.text) << c.text;
}

}  // namespace
}  // namespace ovix::git::command
