/*
 * Feeds made-up Git errors and status output to the code that turns them into sync outcomes,
 * without running Git. The requests all expect HEAD on main at kA, and an outcome is flattened to
 * one line so that a table row pins its kind, message, exit code and flags together. HEAD is
 * covered in two steps: head_check_from_status turns status bytes into a HeadCheck, and
 * verify_head_unchanged turns a check that found a problem into an outcome.
 */
#include "git/remote/failure_classification.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "git/remote/head_check.hpp"

namespace ovix::git::remote {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using repository::HeadState;
using E = GitProcessError;

// kA is the commit the requests expect at HEAD and kB is a different one. kOnMain reads kA while
// it is initialised, so it has to stay below it: objects at namespace scope are set up from top to
// bottom within a file.
const std::string kA(40, 'a');
const std::string kB(40, 'b');
const HeadState kOnMain{HeadState::Branch{"main", kA}};

// The factories' results are dereferenced without a check, so the arguments here have to be ones
// they accept.
SyncRequest request_of(SyncKind kind) {
  if (kind == SyncKind::Fetch) return *SyncRequest::fetch(1, "/r", "/r", 1, kOnMain, "origin");
  if (kind == SyncKind::Pull) {
    return *SyncRequest::pull(1, "/r", "/r", 1, kOnMain, ConfiguredUpstream{"origin", "refs/heads/main", {}, {}, {}, {}});
  }
  return *SyncRequest::push(1, "/r", "/r", 1, kOnMain, PushTarget{"origin", "refs/heads/main", kB, false});
}

// Kind, message, exit code and the three flags on one line.
std::string summary(const SyncOutcome& o) {
  // A missing exit code prints as "none", which keeps it apart from 0. An unset flag prints as
  // "-": "none -CU" reads as no exit code, diagnostics not truncated, local state possibly changed
  // and outcome uncertain.
  return o.failure_kind.debug_text() + " | " + o.message + " | " +
         (o.exit_code ? std::to_string(*o.exit_code) : std::string("none")) + " " +
         (o.diagnostics_truncated ? "T" : "-") + (o.local_state_may_have_changed ? "C" : "-") +
         (o.outcome_uncertain ? "U" : "-");
}

// 128 is the code Git exits with on a fatal error. One row passes 1 and a truncated flag instead,
// to show that both are carried into the outcome.
E exited(std::string err, std::int32_t code = 128, bool truncated = false) {
  return E{E::Exited{std::move(err), code, truncated}};
}

// The kind of sync decides how sure the outcome is. A fetch that is cancelled or times out is
// reported as just that, while a pull or push becomes UncertainOutcome. Once Git has exited with
// an error, a pull counts as plainly failed, but a push keeps the U flag even when the cause is
// known, such as missing credentials. Durations print in seconds, so 1500ms reads as 1.5s.
TEST(ClassifyGitFailure, FollowsTheFailureTable) {
  const auto fetch = SyncKind::Fetch;
  const auto pull = SyncKind::Pull;
  const auto push = SyncKind::Push;
  const auto lease = SyncKind::ForceWithLease;
  // It has no blanks at either end, so the trimmed message repeats it exactly and the rows can use
  // it for both input and expectation.
  const std::string creds = "fatal: could not read Username for 'https://h': terminal prompts disabled";
  struct Case {
    SyncKind kind;
    E error;
    std::string expected;
  } cases[] = {
      {fetch, E{E::OutputLimit{GitStream::Stdout, 2097152}},
       "OutputLimit | fetch standard output exceeded the 2097152 byte limit | none -C-"},
      {fetch, E{E::Cancelled{}}, "Cancelled | fetch was cancelled; no success was recorded | none -C-"},
      {fetch, E{E::TimedOut{120s}}, "TimedOut | fetch timed out after 120s; no success was recorded | none -C-"},
      {fetch, E{E::TimedOut{1500ms}}, "TimedOut | fetch timed out after 1.5s; no success was recorded | none -C-"},
      {pull, E{E::Cancelled{}},
       "UncertainOutcome | Git command was cancelled; the operation outcome could not be confirmed | none -CU"},
      {push, E{E::Cancelled{}},
       "UncertainOutcome | Git command was cancelled; the operation outcome could not be confirmed | none -CU"},
      {pull, E{E::TimedOut{120s}},
       "UncertainOutcome | Git command timed out after 120s; the operation outcome could not be confirmed | none -CU"},
      {fetch, E{E::Capture{GitStream::Stderr}},
       "Command | could not capture Git standard error; the operation outcome was not confirmed | none -C-"},
      {lease, E{E::Capture{GitStream::Stderr}},
       "UncertainOutcome | could not capture Git standard error; the operation outcome could not be confirmed | none "
       "-CU"},
      {fetch, exited("  fatal: no such remote\n\n"), "Command | fatal: no such remote | 128 -C-"},
      {pull, exited("fatal: boom\n", 1, true), "Command | fatal: boom | 1 TC-"},
      {push, exited("fatal: boom\n"), "UncertainOutcome | fatal: boom | 128 -CU"},
      {pull, exited(creds), "CredentialsRequired | " + creds + " | 128 -C-"},
      {push, exited(creds), "CredentialsRequired | " + creds + " | 128 -CU"},
      {fetch, exited("Host key verification failed.\nfatal: Could not read from remote repository."),
       "SshHostVerificationRequired | Host key verification failed.\nfatal: Could not read from remote repository. | "
       "128 -C-"},
      {fetch, exited("git@h: Permission denied (publickey).\n"),
       "CredentialsRequired | git@h: Permission denied (publickey). | 128 -C-"},
      // Host-key phrases are searched first, whatever comes first in the text.
      {push, exited("Authentication failed\nWARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!"),
       "SshHostVerificationRequired | Authentication failed\nWARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! | 128 "
       "-CU"},
      {fetch, exited("The authenticity of host"), "Command | The authenticity of host | 128 -C-"},  // needs its space
      {fetch, exited(" \n\t"), "Command | Git synchronization failed without diagnostic text | 128 -C-"},
  };
  // Not const, because each error is moved out of its row.
  for (auto& c : cases) {
    // Taken before the call below moves the error away, so that a failed check can still say which
    // error it was.
    const std::string text = c.error.display();
    EXPECT_EQ(summary(classify_git_failure(request_of(c.kind), std::move(c.error))), c.expected) << text;
  }
}

TEST(ClassifyGitFailure, KeepsDiagnosticsLossyAndRedacted) {
  // Diagnostics keep their outer blanks and the message is the same text trimmed. In both, the
  // stray byte \xff becomes U+FFFD, three bytes in UTF-8, and the URL loses its user, password and
  // query.
  const auto o = classify_git_failure(
      request_of(SyncKind::Fetch), exited(" \n\xff fatal: https://u:pw@h.invalid/r?t=SECRET terminal prompts disabled "));
  EXPECT_EQ(o.diagnostics, " \n\xEF\xBF\xBD fatal: https://h.invalid/r terminal prompts disabled ");
  EXPECT_EQ(o.message, "\xEF\xBF\xBD fatal: https://h.invalid/r terminal prompts disabled");
  EXPECT_EQ(o.request, request_of(SyncKind::Fetch));
  // Only a run that exited keeps Git's words.
  EXPECT_EQ(classify_git_failure(request_of(SyncKind::Fetch), E{E::Cancelled{}}).diagnostics, "");
}

TEST(HeadCheck, ReadsOnlyTheBranchHeaders) {
  const auto request = request_of(SyncKind::Fetch);
  // Each status record ends with a NUL, added as a character because a "\0" literal would add
  // nothing.
  auto oid = [](const std::string& v) { return "# branch.oid " + v + '\0'; };
  auto head = [](const std::string& v) { return "# branch.head " + v + '\0'; };
  auto unreadable = [](std::string m) { return HeadCheck{HeadCheck::Unreadable{std::move(m)}}; };
  auto changed = [](HeadState h) { return HeadCheck{HeadCheck::Changed{std::move(h)}}; };
  // Unchanged needs both halves to match the request, the name main and the id kA. A different id
  // under the same name, or another name at the same id, is Changed.
  const HeadCheck unchanged{HeadCheck::Unchanged{}};
  // The two headers may come in either order, but each has to appear exactly once. The id is
  // judged first: empty output, or bad bytes in both headers, gives the OID message. "(initial)"
  // in place of an id means an unborn branch and therefore needs a real branch name beside it. The
  // s suffix on one row keeps the text behind its embedded NUL.
  struct Case {
    std::string status;
    HeadCheck expected;
  } cases[] = {
      {oid(kA) + head("main") + "1 .M N... 100644 100644 100644 x y a.txt" + '\0', unchanged},
      {"# branch.upstream o/main\0"s + head("main") + "# branch.oid " + kA, unchanged},  // unterminated last record
      {oid(kB) + head("main"), changed(HeadState{HeadState::Branch{"main", kB}})},
      {oid(kA) + head("other"), changed(HeadState{HeadState::Branch{"other", kA}})},
      {oid(kA) + head("(detached)"), changed(HeadState{HeadState::Detached{kA}})},
      {oid("(initial)") + head("fresh"), changed(HeadState{HeadState::Unborn{"fresh"}})},
      {oid(kA) + oid(kA) + head("main"), unreadable("Git status repeated the branch OID header")},
      {head("main") + head("main") + oid(kA), unreadable("Git status repeated the branch identity header")},
      {head("main"), unreadable("Git status omitted the branch OID header")},
      {oid(kA), unreadable("Git status omitted the branch identity header")},
      {"", unreadable("Git status omitted the branch OID header")},
      {oid("\xff") + head("\xff"), unreadable("Git status returned a non-UTF-8 branch OID")},
      {oid(kA) + head("ma\xffin"), changed(HeadState{HeadState::Branch{"ma\xffin", kA}})},  // a name keeps its bytes
      {oid("(initial)") + head("(detached)"), unreadable("Git status returned an invalid unborn HEAD identity")},
      {oid("(initial)") + head(""), unreadable("Git status returned an invalid unborn HEAD identity")},
      {oid(kA) + head("(unknown)"), unreadable("Git status returned an invalid branch identity")},
      {oid(kA) + head(""), unreadable("Git status returned an invalid branch identity")},
      {oid(std::string(39, 'a')) + head("main"), unreadable("Git status returned an invalid HEAD object ID")},
      {oid(std::string(39, 'a') + "g") + head("main"), unreadable("Git status returned an invalid HEAD object ID")},
  };
  // Length and digits are both checked: 39 digits are one too few, and 39 digits plus a "g" have
  // the right length but are not hexadecimal.
  for (const auto& c : cases) {
    // PrintToString escapes the NULs and raw bytes that would garble a plain failure message.
    EXPECT_EQ(head_check_from_status(request, c.status), c.expected) << testing::PrintToString(c.status);
  }
  // 64 hexadecimal digits (SHA-256) are an object id too.
  const std::string long_id(64, 'c');
  // Changed is the proof of acceptance here: the id differs from kA, and a refused one would have
  // come back as Unreadable.
  EXPECT_EQ(head_check_from_status(request, oid(long_id) + head("main")),
            changed(HeadState{HeadState::Branch{"main", long_id}}));
}

TEST(HeadCheck, EveryOtherCheckBecomesAnOutcome) {
  const auto request = request_of(SyncKind::Push);
  // A changed or unreadable HEAD stops the sync before it starts, so none of the three flags is
  // set, even for a push. The message describes each state by what it has: an unborn branch has a
  // name but no id, a detached HEAD an id but no name.
  EXPECT_EQ(summary(verify_head_unchanged(request, HeadCheck{HeadCheck::Changed{HeadState{HeadState::Unborn{"x"}}}})),
            "StaleRequest | HEAD changed before synchronization (expected branch main at " + kA +
                ", found unborn branch x); refresh required | none ---");
  EXPECT_EQ(summary(verify_head_unchanged(request, HeadCheck{HeadCheck::Changed{HeadState{HeadState::Detached{kB}}}})),
            "StaleRequest | HEAD changed before synchronization (expected branch main at " + kA +
                ", found detached HEAD at " + kB + "); refresh required | none ---");
  EXPECT_EQ(summary(verify_head_unchanged(request, HeadCheck{HeadCheck::Unreadable{"why"}})),
            "InvalidData | could not validate HEAD before synchronization: why; refresh required | none ---");
  // A cancelled check gives the same outcome as a cancelled sync command, so it depends on the
  // request's kind: uncertain for this push, plainly Cancelled for the fetch below.
  EXPECT_EQ(summary(verify_head_unchanged(request, HeadCheck{HeadCheck::Cancelled{}})),
            "UncertainOutcome | Git command was cancelled; the operation outcome could not be confirmed | none -CU");
  EXPECT_EQ(summary(verify_head_unchanged(request_of(SyncKind::Fetch), HeadCheck{HeadCheck::Cancelled{}})),
            "Cancelled | fetch was cancelled; no success was recorded | none -C-");
}

}  // namespace
}  // namespace ovix::git::remote
