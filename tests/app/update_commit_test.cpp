// The commit and amend commands on real repositories: each refusal, the busy slots, and what an
// accepted request opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// Leaves c.txt unmerged and the merge in progress. It sits in an unnamed namespace, so a function
// of the same name in another test file does not clash with it.
void conflicted_merge(GitRepo& repo) {
  repo.commit_file("c.txt", "base\n", "base");
  repo.sh("git checkout -q -b other && echo theirs > c.txt && git commit -q -am theirs");
  repo.sh("git checkout -q main && echo ours > c.txt && git commit -q -am ours");
  repo.sh("git merge -q other >/dev/null 2>&1 || true");
}

// Each refusal gives one redraw and a status with the reason, and opens neither composer nor
// dialog. An unresolved conflict is reported first, even where a merge in progress would also rule
// out the amend.
TEST(UpdateCommit, RequestsAndRefusals) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> fixture;
    std::string action;
    Lines effects;
    std::optional<std::string> status;
  } cases[] = {
      {"commit with nothing staged", [](GitRepo& r) { r.commit_file("a", "a\n", "i"); }, "Commit", {"Redraw"},
       "Commit unavailable: no staged changes."},
      {"commit with a conflict", conflicted_merge, "Commit", {"Redraw"}, "Commit unavailable: unresolved conflicts."},
      {"amend with a conflict: the conflict wins over the merge", conflicted_merge, "Amend", {"Redraw"},
       "Amend unavailable: unresolved conflicts."},
      {"amend on an unborn HEAD", [](GitRepo& r) { r.sh("echo a > a && git add a"); }, "Amend", {"Redraw"},
       "Amend unavailable: HEAD has no commit to amend."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    c.fixture(repo);
    AppHarness harness(repo);
    EXPECT_EQ(harness.apply({c.action}), c.effects);
    EXPECT_EQ(harness.app().view.status, c.status);
    EXPECT_FALSE(harness.app().view.composer.has_value());
    EXPECT_FALSE(harness.app().view.confirmation.has_value());
  }
}

// Walks one app through both commands. The steps depend on each other: each blocker must be
// cleared before the next command can act.
TEST(UpdateCommit, ReadyCommitAndAmend) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo b > b.txt && echo z > z.txt && git add b.txt z.txt && git mv a.txt m.txt");
  AppHarness harness(repo);
  auto& app = harness.app();
  const auto staged = app.repository.ready()->staged_changes();
  // The rename from a.txt to m.txt counts as one change, which with b.txt and z.txt makes three.
  ASSERT_EQ(staged.changes.size(), 3u);

  // A fetch or push running: neither does anything.
  app.sync = {app::SyncSlot::Running{}};
  EXPECT_EQ(harness.apply({"Commit", "Amend"}), Lines{});
  app.sync = {};

  // A leftover status, to show that opening the composer clears it.
  app.view.status = "old";
  EXPECT_EQ(harness.apply({"Commit"}), (Lines{"CancelDiff", "Redraw"}));
  ASSERT_TRUE(app.view.composer.has_value());
  EXPECT_EQ(app.view.composer->staged, staged);
  EXPECT_FALSE(app.view.composer->amend);
  EXPECT_TRUE(app.view.composer->insert);
  EXPECT_EQ(app.view.composer->title.lines, Lines{""});
  EXPECT_EQ(app.view.status, std::nullopt);
  // With the composer open an amend waits.
  EXPECT_EQ(harness.apply({"Amend"}), Lines{});
  // Closed directly and not by a cancel, so no further effects are involved.
  app.view.composer.reset();

  // The amend confirmation lists each staged path once, in path order; the rename's source is
  // not listed.
  EXPECT_EQ(harness.apply({"Amend"}), Lines{"Redraw"});
  ASSERT_TRUE(app.view.confirmation.has_value());
  EXPECT_EQ(app.view.confirmation->paths, (std::vector<std::filesystem::path>{"b.txt", "m.txt", "z.txt"}));
  EXPECT_EQ(app.view.confirmation->scroll, 0);
  // What waits behind this dialog is the opening of the composer, not a finished request: the
  // message has yet to be written.
  EXPECT_TRUE(std::holds_alternative<app::PendingConfirmation::AmendComposer>(app.pending_confirmation.value));
  // An open dialog refuses both silently.
  EXPECT_EQ(harness.apply({"Commit", "Amend"}), Lines{});
}

// Commit refuses when nothing is staged, but amend can still reword the last message, so it asks
// as usual with an empty path list.
TEST(UpdateCommit, AmendWithNothingStagedListsNothing) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  AppHarness harness(repo);
  EXPECT_EQ(harness.apply({"Amend"}), Lines{"Redraw"});
  ASSERT_TRUE(harness.app().view.confirmation.has_value());
  EXPECT_TRUE(harness.app().view.confirmation->paths.empty());
}

}  // namespace
}  // namespace ovix::test
