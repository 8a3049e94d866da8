/*
 * Checks how run_mutation answers when Git cannot run: the request names a repository that does
 * not exist and the settings name a program that cannot start. bare_request builds the request,
 * stages_of runs it and gathers the stages sent through MutationProgress, and the tests compare
 * those stages and the result variant with what the request alone should give. The last test calls
 * the MutationOutcome builders directly, to pin how a Git error, a stale check or a path error
 * becomes a failure class and message.
 */
#include "git/mutation/run_mutation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ovix::git::mutation {
namespace {

using repository::OperationKind;
using K = MutationKind;

// Sets a recognisable value in the fields that results copy and leaves the payload unset. The
// sub_kind is Rebase whatever the kind, so a result that equals the expected one must have carried
// it over from the request.
MutationRequest bare_request(K kind) {
  MutationRequest r;
  r.worktree_path = "/w";
  r.repository_path = "/nonexistent/repository";
  r.paths = {"p"};
  r.hunk_ids = {3};
  r.labels = {"l"};
  r.request_id = 9;
  r.kind = kind;
  r.sub_kind = OperationKind::Rebase;
  return r;
}

// A program that cannot start: any Git run fails, so a success proves none was made.
GitSettings no_git() {
  // Starts from the task's own settings, so the program is the only difference from a normal run.
  auto settings = mutation_settings();
  settings.program = "/nonexistent/git";
  return settings;
}

// Returns the stages in the order they were sent and the result through the out parameter.
// std::get throws on an event that is not Progress, so such an event never gets into the list.
std::vector<MutationStage> stages_of(const MutationRequest& r, MutationResult& result) {
  std::vector<MutationStage> stages;
  auto progress = MutationProgress::for_request(
      r, [&](MutationTaskEvent event) { stages.push_back(std::get<MutationTaskEvent::Progress>(event.value).stage); });
  result = run_mutation(r, no_git(), platform::CancelToken(), progress);
  return stages;
}

TEST(RunMutation, SettingsOfTheMutationTask) {
  auto settings = mutation_settings();
  EXPECT_EQ(settings.program, "git");
  EXPECT_EQ(settings.timeout, std::chrono::seconds(30));
  // 16777216 is 16 * 1024 * 1024 and 16384 is 16 * 1024.
  EXPECT_EQ(settings.stdout_limit, 16777216u);
  EXPECT_EQ(settings.stderr_limit, 16384u);
}

TEST(RunMutation, MissingPayloadsAreRefusedBeforeAnyGit) {
  struct Case {
    K kind;
    const char* message;
  } cases[] = {
      {K::StageHunks, "missing generated hunk patch"},
      {K::UnstageHunks, "missing generated hunk patch"},
      {K::DiscardHunks, "missing generated hunk patch"},
      {K::Commit, "missing commit message payload"},
      {K::Amend, "missing commit message payload"},
      {K::ContinueOperation, "missing repository action payload"},
      {K::AbortOperation, "missing repository action payload"},
      {K::SkipOperation, "missing repository action payload"},
      {K::CreateBranch, "missing branch action payload"},
      {K::SwitchBranch, "missing branch action payload"},
      {K::DeleteBranch, "missing branch action payload"},
      {K::CreateStash, "missing stash action payload"},
      {K::ApplyStash, "missing stash action payload"},
      {K::ApplyStashRetained, "missing stash action payload"},
  };
  for (const auto& c : cases) {
    auto r = bare_request(c.kind);
    // The wrong box counts as missing.
    if (c.kind != K::CreateStash && c.kind != K::ApplyStash && c.kind != K::ApplyStashRetained) {
      // The stash kinds keep no payload at all, while the others get a stash payload that does not
      // fit them, so both ways of missing are covered.
      r.payload = StashPayload{StashPayload::Create{"m"}};
    }
    MutationResult result;
    // ApplyingMutation must not appear: the payload is checked while the scope is being verified.
    EXPECT_EQ(stages_of(r, result), std::vector<MutationStage>{MutationStage::VerifyingExactScope});
    ASSERT_TRUE(std::holds_alternative<MutationOutcome>(result));
    // The values after the class are the exit code, diagnostics, truncation flag, message and
    // may_have_changed. With no process run there is no exit code and nothing can have changed.
    EXPECT_EQ(std::get<MutationOutcome>(result),
              MutationOutcome::make(r, MutationFailureClass::InvalidScope, std::nullopt, "", false, c.message, false));
  }
}

// An empty path list still goes through both stages, but the apply stage has nothing to hand to
// Git.
TEST(RunMutation, NoPathsSucceedsWithoutGit) {
  auto r = bare_request(K::DeleteUntrackedPaths);
  r.paths.clear();
  MutationResult result;
  EXPECT_EQ(stages_of(r, result),
            (std::vector<MutationStage>{MutationStage::VerifyingExactScope, MutationStage::ApplyingMutation}));
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(result));
  EXPECT_EQ(std::get<MutationSuccess>(result),
            (MutationSuccess{
                "/w", "/nonexistent/repository", {}, {3}, {"l"}, 9, K::DeleteUntrackedPaths, OperationKind::Rebase}));
}

// The counter goes up before the throw, so two sends mean that the second stage was still reported
// after the first send had failed.
TEST(RunMutation, AFailingProgressSendDoesNotStopTheMutation) {
  auto r = bare_request(K::StagePaths);
  r.paths.clear();
  int sends = 0;
  auto progress = MutationProgress::for_request(r, [&](MutationTaskEvent) {
    ++sends;
    throw std::runtime_error("receiver gone");
  });
  auto result = run_mutation(r, no_git(), platform::CancelToken(), progress);
  EXPECT_TRUE(std::holds_alternative<MutationSuccess>(result));
  EXPECT_EQ(sends, 2);
}

TEST(MutationOutcomeBuilders, ClassesAndCopiedFields) {
  const auto r = bare_request(K::UnstagePaths);
  using GE = GitProcessError;
  // The rejection flag is what from_git_error receives. In these rows it matters only for Exited:
  // exit code 1 gives Rejected with the flag and Command without it, while OutputLimit and Capture
  // keep their class although the flag is set.
  struct Case {
    GitProcessError error;
    bool rejection;
    MutationFailureClass failure_class;
    std::optional<std::int32_t> exit_code;
    std::string diagnostics;
    bool truncated;
  } cases[] = {
      {{GE::Exited{"bad\n", 1, true}}, false, MutationFailureClass::Command, 1, "bad\n", true},
      {{GE::Exited{"bad\n", 1, false}}, true, MutationFailureClass::Rejected, 1, "bad\n", false},
      {{GE::Exited{"", std::nullopt, false}}, false, MutationFailureClass::Command, std::nullopt, "", false},
      {{GE::OutputLimit{GitStream::Stdout, 5}}, true, MutationFailureClass::OutputLimit, std::nullopt, "", false},
      {{GE::Cancelled{}}, false, MutationFailureClass::Cancelled, std::nullopt, "", false},
      {{GE::TimedOut{std::chrono::seconds(30)}}, false, MutationFailureClass::TimedOut, std::nullopt, "", false},
      {{GE::Capture{GitStream::Stderr}}, true, MutationFailureClass::Command, std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    // The changed flag must reach may_have_changed as given, whatever the error.
    for (bool changed : {false, true}) {
      auto outcome = MutationOutcome::from_git_error(r, c.error, changed, c.rejection);
      EXPECT_EQ(outcome, MutationOutcome::make(r, c.failure_class, c.exit_code, c.diagnostics, c.truncated,
                                               c.error.display(), changed))
          << c.error.display();
    }
  }

  auto outcome = MutationOutcome::stale(r, "HEAD moved");
  EXPECT_EQ(outcome.worktree, "/w");
  EXPECT_EQ(outcome.repository, "/nonexistent/repository");
  EXPECT_EQ(outcome.paths, std::vector<std::filesystem::path>{"p"});
  EXPECT_EQ(outcome.hunk_ids, std::vector<std::uint64_t>{3});
  EXPECT_EQ(outcome.labels, std::vector<std::string>{"l"});
  EXPECT_EQ(outcome.request_id, 9u);
  EXPECT_EQ(outcome.kind, K::UnstagePaths);
  EXPECT_EQ(outcome.sub_kind, OperationKind::Rebase);
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::StaleIdentityCheck);
  EXPECT_EQ(outcome.message, "HEAD moved");
  EXPECT_FALSE(outcome.may_have_changed || outcome.exit_code || outcome.diagnostics_truncated);

  using PE = identity::WorktreePathError;
  // A Git error wrapped in a path error is unpacked, so its exit code and diagnostics survive, and
  // may_have_changed is false. A symlink crossing has no Git error inside and becomes an invalid
  // scope.
  EXPECT_EQ(MutationOutcome::from_path_error(r, PE{PE::Git{{GE::Exited{"x", 2, false}}}}),
            MutationOutcome::make(r, MutationFailureClass::Command, 2, "x", false,
                                  "Git exited unsuccessfully (Some(2)): x", false));
  EXPECT_EQ(MutationOutcome::from_path_error(r, PE{PE::CrossesSymlink{"l/f"}}),
            MutationOutcome::invalid_scope(r, "worktree path 'l/f' crosses a symlink or non-directory ancestor"));
}

}  // namespace
}  // namespace ovix::git::mutation
