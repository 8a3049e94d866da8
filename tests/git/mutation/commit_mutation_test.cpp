/*
 * Checks how a commit message becomes file bytes, which operation and action pairs have a Git
 * command, and what is left behind when the message file cannot be written. The first two tests
 * call builders without a repository. The last one stages a change in a real repository, turns its
 * loaded status into a request, and runs it with file calls whose writes fail. It then follows the
 * error into the result, the recorded stages, the .git directory and the log.
 */
#include "git/mutation/commit_mutation.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "git/mutation/operation_mutation.hpp"
#include "git/mutation/run_mutation.hpp"
#include "git/status/load_status.hpp"
#include "git/status/staged_change.hpp"
#include "support/git_repo.hpp"

namespace ovix::git::mutation {
namespace {

namespace fs = std::filesystem;
using repository::OperationAction;
using repository::OperationKind;

// A line feed is added only when the message does not already end in one: "Title" gains one,
// "Title\n\n" keeps both of its own, and an empty message becomes a single line feed.
TEST(CommitMessageFile, HoldsTheMessageWithOneFinalLineFeed) {
  struct Case {
    std::string message;
    // The last case gives both strings explicit lengths, 3 and 4, because a plain literal would
    // end at the zero byte.
    std::string bytes;
  } cases[] = {
      {"", "\n"},
      {"Title", "Title\n"},
      {"Title\n", "Title\n"},
      {"Title\n\n", "Title\n\n"},
      {"Title\n# kept for Git to strip", "Title\n# kept for Git to strip\n"},
      {std::string("a\0b", 3), std::string("a\0b\n", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(commit_message_file_bytes(c.message), c.bytes);
}

TEST(OperationCommand, NoCellWithoutAStateThatAllowsIt) {
  EXPECT_FALSE(operation_command("/r", OperationKind::Merge, OperationAction::Skip));
  EXPECT_FALSE(operation_command("/r", OperationKind::Bisect, OperationAction::Continue));
  EXPECT_FALSE(operation_command("/r", static_cast<OperationKind>(9), OperationAction::Abort));
  // Commands that run hooks keep their success when the hooks print past the limit.
  for (auto kind : {OperationKind::Merge, OperationKind::Rebase, OperationKind::CherryPick, OperationKind::Revert}) {
    EXPECT_TRUE(operation_command("/r", kind, OperationAction::Continue)->allow_stderr_truncation);
    // The allowance belongs to the action, not the kind: aborting the same operations keeps the
    // limit strict.
    EXPECT_FALSE(operation_command("/r", kind, OperationAction::Abort)->allow_stderr_truncation);
  }
  EXPECT_TRUE(commit_command("/r", "/r/.git/m", false).allow_stderr_truncation);
}

// The real calls, except that every write fails.
class FullDisk : public platform::FileCalls {
 public:
  // Sets errno besides returning -1 because the reported text is built from it; on Linux ENOSPC is
  // the 28 in the expected message.
  ssize_t write(int, const void*, std::size_t) const override {
    errno = ENOSPC;
    return -1;
  }
};

TEST(CommitMutation, AFailedWriteNamesTheFileAndLeavesNothing) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  repo.sh("printf 2 > a && git add a");
  const std::string head = repo.git("rev-parse HEAD").substr(0, 40);
  const auto settings = mutation_settings();
  auto map = status::load_status(settings, platform::CancelToken(), repo.path());
  ASSERT_TRUE(map);
  auto staged = status::staged_changes(*map);
  auto request = MutationRequest::commit(CommitDraft{repo.path(),
                                                     repo.path(),
                                                     repo.path() / ".git",
                                                     staged.changes,
                                                     staged.conflicted,
                                                     "m",
                                                     {repository::HeadState::Branch{"main", head}},
                                                     5,
                                                     false});
  ASSERT_TRUE(request);
  std::vector<MutationStage> stages;
  auto progress = MutationProgress::for_request(
      *request, [&](MutationTaskEvent e) { stages.push_back(std::get<MutationTaskEvent::Progress>(e.value).stage); });
  FullDisk disk;
  auto outcome = run_commit_mutation(*request, std::get<CommitPayload>(request->payload), settings,
                                     platform::CancelToken(), progress, disk);
  // A value here is the failure itself, so an empty result would stop the test.
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->failure_class, MutationFailureClass::Io);
  EXPECT_FALSE(outcome->may_have_changed);
  // What follows "ovix-commit-" in the file name is not pinned, so the start and end of the
  // message are matched separately.
  const std::string prefix = "could not create or write secure commit message file: could not write '" +
                             (repo.path() / ".git").string() + "/ovix-commit-";
  EXPECT_TRUE(outcome->message.starts_with(prefix)) << outcome->message;
  EXPECT_TRUE(outcome->message.ends_with("': No space left on device (os error 28)")) << outcome->message;
  EXPECT_EQ(stages, (std::vector<MutationStage>{MutationStage::WritingCommitMessage}));
  // Only write is replaced, so the file may already exist when the failure comes and has to be
  // removed again.
  for (const auto& e : fs::directory_iterator(repo.path() / ".git")) {
    EXPECT_FALSE(e.path().filename().string().starts_with("ovix-commit-")) << e.path();
  }
  EXPECT_EQ(repo.git("log --format=%s"), "one\n");
}

}  // namespace
}  // namespace ovix::git::mutation
