/*
 * Runs stash pushes and applies through run_mutation with a real Git, then asks Git and the file
 * system what became of the index, the worktree and the stash list. The Stashed fixture holds a
 * repository with one commit; its push and apply build a request from the current HEAD and pass it
 * to execute, which also checks the reported stages. The first test needs no repository and pins
 * the argument lists alone.
 */
#include "git/mutation/stash_mutation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/mutation/run_mutation.hpp"
#include "git/stash/stash_entry.hpp"
#include "support/git_repo.hpp"

namespace ovix::git::mutation {
namespace {

using repository::HeadState;
using repository::OperationKind;
using Args = std::vector<std::string>;

TEST(StashArguments, MessagesAndApplies) {
  stash::StashEntry entry;
  entry.key.id = "abc";
  entry.selector = "stash@{0}";
  // A message of white space alone, the wide space U+3000 included, leaves out --message. Any
  // other text is passed untrimmed, and "--all" stays a message because it follows --message. Both
  // applies name the stash by its object id, as a selector such as stash@{0} points elsewhere
  // after the next push.
  struct Case {
    StashPayload payload;
    Args args;
  } cases[] = {
      {{StashPayload::Create{""}}, {"stash", "push", "--include-untracked"}},
      {{StashPayload::Create{"  \t\n"}}, {"stash", "push", "--include-untracked"}},
      {{StashPayload::Create{"\u3000"}}, {"stash", "push", "--include-untracked"}},
      {{StashPayload::Create{" msg "}}, {"stash", "push", "--include-untracked", "--message", " msg "}},
      {{StashPayload::Create{"--all"}}, {"stash", "push", "--include-untracked", "--message", "--all"}},
      {{StashPayload::Apply{entry}}, {"stash", "apply", "--index", "abc"}},
      {{StashPayload::ApplyRetained{entry}}, {"stash", "apply", "--index", "abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(stash_arguments(c.payload), c.args);
}

struct Stashed {
  test::GitRepo repo;

  // Git refuses to stash in a repository that has no commit yet.
  Stashed() { repo.commit_file("a", "1\n", "one"); }

  HeadState head() const {
    std::string id = repo.git("rev-parse HEAD");
    // rev-parse ends its output with a newline, which is not part of the id.
    id.pop_back();
    return HeadState{HeadState::Branch{"main", id}};
  }
  MutationResult push(const std::string& message) const {
    return execute(MutationRequest::create_stash(1, repo.path(), repo.path(), head(), message));
  }
  // The list is read anew on each call, and index 0 is the newest stash. HEAD is read again too,
  // so a commit made after the push is reflected in the request.
  MutationResult apply(MutationKind kind, std::size_t index = 0) const {
    platform::CancelToken cancel;
    auto stashes = stash::list_stashes(repo.path(), mutation_settings(), cancel);
    EXPECT_TRUE(stashes && stashes->size() > index);
    auto request = MutationRequest::apply_stash(1, repo.path(), repo.path(), head(), kind, OperationKind::Merge,
                                                (*stashes)[index]);
    EXPECT_TRUE(request);
    return execute(*request);
  }
  // Prints one subject per line, newest stash first.
  std::string list() const { return repo.git("stash list --format=%gs"); }

  static MutationResult execute(const MutationRequest& request) {
    std::vector<MutationStage> stages;
    auto progress = MutationProgress::for_request(request, [&](MutationTaskEvent event) {
      stages.push_back(std::get<MutationTaskEvent::Progress>(event.value).stage);
    });
    auto result = run_mutation(request, mutation_settings(), platform::CancelToken(), progress);
    // Both stages are expected even when Git fails, so a request turned down during the scope
    // check would fail here.
    EXPECT_EQ(stages,
              (std::vector<MutationStage>{MutationStage::VerifyingExactScope, MutationStage::ApplyingMutation}));
    return result;
  }
};

TEST(StashMutation, PushTakesUntrackedFilesAndTheMessageAsTyped) {
  Stashed s;
  s.repo.sh("printf 2 > a && printf u > untracked");
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(s.push("  ")));
  // An empty status shows that the untracked file went into the stash along with the change to a.
  EXPECT_EQ(s.repo.git("status --porcelain"), "");
  EXPECT_TRUE(s.list().starts_with("WIP on main:")) << s.list();

  s.repo.sh("printf 3 > a");
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(s.push(" msg ")));
  // Git collapses white space in reflog subjects, so the outer spaces of the message do not show
  // here.
  EXPECT_EQ(s.list().substr(0, s.list().find('\n')), "On main: msg");

  // Nothing to stash is not a failure of Git's.
  EXPECT_TRUE(std::holds_alternative<MutationSuccess>(s.push("empty")));
  // The push on a clean tree added nothing to the two earlier stashes.
  EXPECT_EQ(s.repo.git("stash list | wc -l"), "2\n");
}

TEST(StashMutation, BothAppliesKeepTheStashAndRestoreTheIndex) {
  for (auto kind : {MutationKind::ApplyStash, MutationKind::ApplyStashRetained}) {
    Stashed s;
    // Index, worktree and untracked file get different contents, so each can be told apart after
    // the apply.
    s.repo.sh("printf staged > a && git add a && printf worktree > a && printf u > untracked");
    ASSERT_TRUE(std::holds_alternative<MutationSuccess>(s.push("work")));
    // This moves the first stash to index 1. Its own file must stay absent below, which shows that
    // the top stash was not the one applied.
    s.repo.sh("printf x > other && git stash push -q -u -m top");
    // The older stash, by its object id, although it is no longer on top.
    ASSERT_TRUE(std::holds_alternative<MutationSuccess>(s.apply(kind, 1)));
    EXPECT_EQ(s.repo.git("stash list | wc -l"), "2\n");
    EXPECT_EQ(s.repo.git("show :a"), "staged");
    EXPECT_EQ(s.repo.dir().read("a"), "worktree");
    EXPECT_EQ(s.repo.dir().read("untracked"), "u");
    EXPECT_FALSE(std::filesystem::exists(s.repo.path() / "other"));
  }
}

TEST(StashMutation, ConflictingApplyIsGitsFailureAndKeepsTheStash) {
  Stashed s;
  s.repo.sh("printf stashed > a");
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(s.push("")));
  // The commit changes the same line as the stash, so the apply has to merge and conflicts.
  s.repo.commit_file("a", "committed\n", "two");
  auto result = s.apply(MutationKind::ApplyStash);
  ASSERT_TRUE(std::holds_alternative<MutationOutcome>(result));
  const auto& outcome = std::get<MutationOutcome>(result);
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::Command);
  // Git had already written the conflict into the worktree when it exited with 1.
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.diagnostics.find("Index was not unstashed"), std::string::npos) << outcome.diagnostics;
  EXPECT_EQ(s.repo.git("status --porcelain"), "UU a\n");
  EXPECT_EQ(s.repo.git("stash list | wc -l"), "1\n");

  // Local changes Git would overwrite: refused before anything is written.
  Stashed dirty;
  dirty.repo.sh("printf stashed > a");
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(dirty.push("")));
  // HEAD has not moved here; only the uncommitted edit stands in the way of the apply.
  dirty.repo.sh("printf local > a");
  auto refused = dirty.apply(MutationKind::ApplyStashRetained);
  ASSERT_TRUE(std::holds_alternative<MutationOutcome>(refused));
  EXPECT_NE(std::get<MutationOutcome>(refused).diagnostics.find("would be overwritten"), std::string::npos);
  EXPECT_EQ(dirty.repo.dir().read("a"), "local");
  EXPECT_EQ(dirty.repo.git("stash list | wc -l"), "1\n");
}

}  // namespace
}  // namespace ovix::git::mutation
