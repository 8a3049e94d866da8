/*
 * Checks how a Git failure value is written as text and how the push rejection inside it is
 * reached. A table runs the kinds through debug_text: a plain kind gives its bare name, and a
 * rejected push puts the name of its rejection in parentheses. The second test covers rejection(),
 * which gives a pointer for a rejected push and null for another kind, and the comparison of whole
 * values.
 */
#include "git/failure_kind.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git {
namespace {

using F = GitFailureKind;
using R = PushRejection;

TEST(GitFailureKindText, DebugNames) {
  struct Case {
    GitFailureKind kind;
    std::string text;
  } cases[] = {
      {{F::Cancelled{}}, "Cancelled"},
      {{F::TimedOut{}}, "TimedOut"},
      {{F::OutputLimit{}}, "OutputLimit"},
      {{F::Command{}}, "Command"},
      {{F::InvalidData{}}, "InvalidData"},
      {{F::StaleRequest{}}, "StaleRequest"},
      {{F::CredentialsRequired{}}, "CredentialsRequired"},
      {{F::SshHostVerificationRequired{}}, "SshHostVerificationRequired"},
      {{F::UncertainOutcome{}}, "UncertainOutcome"},
      {{F::RejectedPush{{R::NonFastForward{}}}}, "RejectedPush(NonFastForward)"},
      {{F::RejectedPush{{R::StaleLease{}}}}, "RejectedPush(StaleLease)"},
      {{F::RejectedPush{{R::RemoteRejected{}}}}, "RejectedPush(RemoteRejected)"},
      {{F::RejectedPush{{R::Other{"atomic push failed"}}}}, R"(RejectedPush(Other("atomic push failed")))"},
      {{F::RejectedPush{{R::Other{""}}}}, R"(RejectedPush(Other("")))"},
      // Git's words cannot close the quote early or put a control character on the screen.
      {{F::RejectedPush{{R::Other{"say \"no\")\\"}}}}, R"(RejectedPush(Other("say \"no\")\\")))"},
      {{F::RejectedPush{{R::Other{"a\nb\x1b[2J"}}}}, R"(RejectedPush(Other("a\nb\u{1b}[2J")))"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind.debug_text(), c.text) << c.text;
}

TEST(GitFailureKindText, RejectionOnlyForRejectedPush) {
  const GitFailureKind rejected{F::RejectedPush{{R::Other{"x"}}}};
  // The next line reads through the pointer, so the test has to stop here if it is null.
  ASSERT_NE(rejected.rejection(), nullptr);
  EXPECT_EQ(rejected.rejection()->kind(), R::Kind::Other);
  EXPECT_EQ(rejected.kind(), F::Kind::RejectedPush);
  EXPECT_EQ(GitFailureKind{F::UncertainOutcome{}}.rejection(), nullptr);
  // The rejection is part of the value: two rejected pushes differ by their rejection.
  EXPECT_NE(rejected, (GitFailureKind{F::RejectedPush{{R::Other{"y"}}}}));
  EXPECT_NE(rejected, (GitFailureKind{F::RejectedPush{{R::NonFastForward{}}}}));
}

}  // namespace
}  // namespace ovix::git
