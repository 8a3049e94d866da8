#include "git/remote/push_porcelain.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::remote {
namespace {

using repository::HeadState;

SyncRequest push_request() {
  return *SyncRequest::push(1, "/r", "/r", 1, HeadState{HeadState::Branch{"main", std::string(40, 'a')}},
                            PushTarget{"origin", "refs/heads/main", std::nullopt, false});
}

SyncResult parse(const std::string& out, std::int32_t exit_code, const std::string& err = {}) {
  return parse_push_porcelain(push_request(), PushOutput{.stdout_bytes = out, .stderr_bytes = err, .exit_code = exit_code});
}

// "success", or the failure kind, message and the two state flags on one line.
std::string summary(const SyncResult& result) {
  if (std::holds_alternative<SyncSuccess>(result)) return "success";
  const auto& o = std::get<SyncOutcome>(result);
  return o.failure_kind.debug_text() + " | " + o.message + " | changed=" + (o.local_state_may_have_changed ? "1" : "0") +
         " uncertain=" + (o.outcome_uncertain ? "1" : "0");
}

constexpr const char* kNonFf =
    "the remote branch contains history not accepted by this push; fetch and review it before retrying, or "
    "explicitly confirm force-with-lease";

TEST(PushPorcelain, DecidesEachOutputStrictly) {
  const std::string to = "To /srv/r.git\n";
  const std::string done = "Done\n";
  const std::string malformed = "InvalidData | Git returned malformed push porcelain: ";
  struct Case {
    std::string what;
    std::string out;
    std::int32_t exit_code;
    std::string expected;
  } cases[] = {
      {"up to date", to + "=\trefs/heads/main:refs/heads/main\t[up to date]\n" + done, 0, "success"},
      {"non-fast-forward", to + "!\trefs/heads/main:refs/heads/main\t[rejected] (non-fast-forward)\n" + done, 1,
       std::string("RejectedPush(NonFastForward) | ") + kNonFf + " | changed=0 uncertain=0"},
      {"fetch first, any case", to + "!\tA:refs/heads/main\t[rejected] (FETCH FIRST)\n", 1,
       std::string("RejectedPush(NonFastForward) | ") + kNonFf + " | changed=0 uncertain=0"},
      {"stale lease", to + "!\tA:refs/heads/main\t[rejected] (stale info)\n", 1,
       "RejectedPush(StaleLease) | force-with-lease was rejected because the remote ref no longer equals the "
       "explicitly expected object ID; fetch before reconsidering the rewrite | changed=0 uncertain=0"},
      {"hook", to + "!\tA:refs/heads/main\t[remote rejected] (pre-receive hook declined)\n", 1,
       "RejectedPush(RemoteRejected) | the remote server rejected the update, such as by a protected-branch rule or "
       "receive hook | changed=0 uncertain=0"},
      {"other, after an applied update",
       to + "*\trefs/heads/x:refs/heads/x\t[new branch]\n!\tA:refs/heads/main\t[rejected] (atomic push failed)\n", 1,
       "RejectedPush(Other(\"[rejected] (atomic push failed)\")) | Git rejected the remote update: [rejected] (atomic "
       "push failed) | changed=1 uncertain=0"},
      {"applied after the rejection counts",
       "!\tA:refs/heads/main\t[rejected] (fetch first)\n-\t:refs/heads/old\t[deleted]\n", 1,
       std::string("RejectedPush(NonFastForward) | ") + kNonFf + " | changed=1 uncertain=0"},
      {"exit 1 with nothing rejected", to + "=\tA:refs/heads/main\t[up to date]\n", 1,
       "UncertainOutcome | Git push exited unsuccessfully without a rejected porcelain update; the remote outcome "
       "could not be confirmed | changed=1 uncertain=1"},
      {"no summary", "=\tA:refs/heads/main\n", 0, malformed + "update summary was missing | changed=1 uncertain=1"},
      {"no colon", "=\trefs/heads/main\t[up to date]\n", 0,
       malformed + "update refspec was malformed | changed=1 uncertain=1"},
      {"unknown flag", "?\tA:B\tx\n", 0, malformed + "update flag was unknown | changed=1 uncertain=1"},
      {"first malformed line decides", "?\tA:B\tx\n=\tAB\ty\n", 0,
       malformed + "update flag was unknown | changed=1 uncertain=1"},
      {"malformed beats a rejection", "!\tA:B\t[rejected] (fetch first)\n=\tAB\ty\n", 1,
       malformed + "update refspec was malformed | changed=1 uncertain=1"},
      {"no records", to + done, 0, malformed + "no update records were present | changed=1 uncertain=1"},
      {"nothing at all", "", 0, malformed + "no update records were present | changed=1 uncertain=1"},
      {"not UTF-8", to + "=\tA:B\t\xff\n", 0, malformed + "output was not UTF-8 | changed=1 uncertain=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(summary(parse(c.out, c.exit_code)), c.expected) << c.what;
}

TEST(PushPorcelain, ReportKeepsRecordsInOrderWithRedactedTexts) {
  const auto result = parse(
      "To https://bob:pw@example.invalid/r.git?token=T\r\n"
      "To https://alice:pw@host.invalid/r.git\n"
      "*\trefs/heads/a:refs/heads/a\t[new branch]\t\textra\r\r\n"
      " \tabc:refs/heads/b\tsee https://u:secret@x.invalid/y?q=1 \n"
      "+\tA:refs/heads/c\t\n"
      "-\t:refs/heads/gone\t[deleted]\n"
      "=\tB:refs/heads/e\t[up to date]\n"
      "Done\n",
      0);
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(result)) << summary(result);
  const auto& success = std::get<SyncSuccess>(result);
  EXPECT_EQ(success.request, push_request());
  ASSERT_TRUE(success.push_report);
  using enum PushUpdateFlag;
  EXPECT_EQ(success.push_report->updates,
            (std::vector<PushUpdate>{{"refs/heads/a", "refs/heads/a", "[new branch]\t\textra", NewRef},
                                     {"abc", "refs/heads/b", "see https://x.invalid/y ", FastForward},
                                     {"A", "refs/heads/c", "", ForcedUpdate},
                                     {"", "refs/heads/gone", "[deleted]", Deleted},
                                     {"B", "refs/heads/e", "[up to date]", UpToDate}}));
  EXPECT_EQ(success.push_report->destination_url, "https://host.invalid/r.git");
}

TEST(PushPorcelain, FailuresCarryExitCodeAndRedactedDiagnostics) {
  const auto result = parse_push_porcelain(
      push_request(), PushOutput{.stdout_bytes = "!\tA:B\t[rejected] https://u:p@h.invalid/z?k=SECRET\n",
                                 .stderr_bytes = "remote: https://bob:hunter2@example.invalid/x?token=S\xff\n",
                                 .exit_code = 1,
                                 .stderr_truncated = true});
  ASSERT_TRUE(std::holds_alternative<SyncOutcome>(result));
  const auto& o = std::get<SyncOutcome>(result);
  EXPECT_EQ(o.failure_kind, (GitFailureKind{GitFailureKind::RejectedPush{PushRejection{PushRejection::Other{"[rejected] https://h.invalid/z"}}}}));
  EXPECT_EQ(o.message, "Git rejected the remote update: [rejected] https://h.invalid/z");
  EXPECT_EQ(o.diagnostics, "remote: https://example.invalid/x\n");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_TRUE(o.diagnostics_truncated);
}

}  // namespace
}  // namespace ovix::git::remote
