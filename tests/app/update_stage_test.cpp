// The stage and discard commands on real repositories: the requests they plan are run by the
// real executor, so a plan Git would refuse shows up here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "git/mutation/run_mutation.hpp"
#include "support/app_harness.hpp"
#include "support/exact_diff.hpp"
#include "support/loaded_context.hpp"

namespace ovix::test {
namespace {

using app::Action;
using app::Effect;
using app::Effects;
using git::mutation::MutationKind;
using git::mutation::MutationRequest;
using git::mutation::MutationResult;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;
using Paths = std::vector<std::filesystem::path>;

const MutationRequest* run_request(const Effects& effects) {
  for (const auto& effect : effects) {
    if (const auto* run = std::get_if<Effect::RunMutation>(&effect.value)) return &run->request;
  }
  return nullptr;
}

MutationResult execute(const MutationRequest& request) {
  return git::mutation::run_mutation(request, git::mutation::mutation_settings(), platform::CancelToken(),
                                     git::mutation::MutationProgress("", 0, {}));
}

bool succeeded(const MutationResult& result) {
  if (const auto* outcome = std::get_if<git::mutation::MutationOutcome>(&result)) {
    ADD_FAILURE() << outcome->message << "\n" << outcome->diagnostics;
    return false;
  }
  return true;
}

// Reloads the record from the repository as it is now, the cursor on `path`.
void reload(AppHarness& harness, const std::string& path) {
  harness.app().repository = {app::RepositoryContextState::Ready{load_ready_context(harness.app().worktree_path)}};
  harness.app().mutation = {};
  harness.app().view.focused_pane = app::Pane::Changes;
  harness.app().view.changes_pane.cursor = TreeRow{RowKind::File, git::RepoPath(path)};
}

Effects act(AppHarness& harness, Action action) { return harness.app().apply(std::move(action)); }

// After `git mv a b` and an edit of b, Git refuses to stage or restore the working tree of the
// rename's source (it no longer exists there), so those requests name only b; unstaging needs both.
TEST(UpdateStage, AnEditedRenameStagesDiscardsAndUnstagesWithGit) {
  GitRepo repo;
  std::string base;
  for (int i = 1; i <= 12; ++i) base += "line " + std::to_string(i) + "\n";
  repo.commit_file("a", base, "base");
  repo.sh("git mv a b && echo three >> b");
  ASSERT_EQ(repo.git("status --porcelain=v2 | cut -c1-4"), "2 RM\n");
  AppHarness harness(repo);

  // Discard: parked with b only; confirmed, Git restores b to its staged content.
  reload(harness, "b");
  harness.apply({"Discard", "!perform"});
  ASSERT_TRUE(harness.app().view.confirmation.has_value());
  EXPECT_EQ(harness.app().view.confirmation->paths, Paths{"b"});
  auto confirmed = act(harness, Action{Action::Confirm{}});
  ASSERT_NE(run_request(confirmed), nullptr);
  EXPECT_EQ(run_request(confirmed)->kind, MutationKind::DiscardTrackedChanges);
  EXPECT_TRUE(succeeded(execute(*run_request(confirmed))));
  EXPECT_EQ(repo.sh("cat b"), base);
  EXPECT_EQ(repo.git("status --porcelain=v2 | cut -c1-4"), "2 R.\n");

  // Stage after another edit: b only, and the rename stays staged with the edit.
  repo.sh("echo four >> b");
  reload(harness, "b");
  auto staged = act(harness, Action{Action::Stage{}});
  ASSERT_NE(run_request(staged), nullptr);
  EXPECT_EQ(run_request(staged)->kind, MutationKind::StagePaths);
  EXPECT_EQ(run_request(staged)->paths, Paths{"b"});
  EXPECT_TRUE(succeeded(execute(*run_request(staged))));
  const auto status = repo.git("status --porcelain=v2");
  EXPECT_EQ(status.substr(0, 4), "2 R.") << status;
  EXPECT_NE(status.find(" b\ta\n"), std::string::npos) << status;

  // What the source path would have done: Git refuses the whole add and stages nothing.
  repo.sh("echo five >> b");
  auto with_source = run_request(staged)->paths;
  with_source.insert(with_source.begin(), "a");
  auto refused = MutationRequest::path_mutation(1, repo.path(), repo.path(), {}, MutationKind::StagePaths, {},
                                                with_source);
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<git::mutation::MutationOutcome>(execute(*refused)));
  EXPECT_EQ(repo.git("status --porcelain=v2 | cut -c1-4"), "2 RM\n");
  repo.sh("git add b");

  // Unstage: both sides of the rename leave the index.
  reload(harness, "b");
  auto unstaged = act(harness, Action{Action::Stage{}});
  ASSERT_NE(run_request(unstaged), nullptr);
  EXPECT_EQ(run_request(unstaged)->kind, MutationKind::UnstagePaths);
  EXPECT_EQ(run_request(unstaged)->paths, (Paths{"a", "b"}));
  EXPECT_TRUE(succeeded(execute(*run_request(unstaged))));
  EXPECT_EQ(repo.git("status --porcelain=v1"), " D a\n?? b\n");
}

struct PreviewFixture {
  GitRepo repo;
  std::unique_ptr<AppHarness> harness;

  // A file with two hunks changed in the working tree, in the Preview with its exact diff.
  explicit PreviewFixture(bool ignore_whitespace = false) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
    repo.commit_file("f.txt", text, "base");
    repo.sh("sed -i -e 's/^line 2$/line two/' -e 's/^line 19$/line nineteen/' f.txt");
    harness = std::make_unique<AppHarness>(repo);
    auto& app = harness->app();
    app.view.changes_pane.cursor = TreeRow{RowKind::File, git::RepoPath("f.txt")};
    app.view.focused_pane = app::Pane::Preview;
    if (ignore_whitespace) {
      app.view.preview_pane.preferences.whitespace = config::WhitespaceMode::IgnoreAllSpace;
      app.config.settings.preview.whitespace = config::WhitespaceMode::IgnoreAllSpace;
    }
    show(acquire_diff(repo, {git::diff::DiffTarget::Worktree{}}, {"f.txt"}, ignore_whitespace));
  }

  void show(git::diff::ExactDiff diff) {
    harness->app().view.preview_pane.presentation = app::PreviewPresentation{
        std::make_shared<const diff::PreparedDiff>(diff::PreparedDiff{std::move(diff), {}}),
        std::make_shared<const diff::DiffPresentation>()};
  }
  const git::diff::ExactDiff& diff() const { return harness->app().view.preview_pane.presentation->diff->diff; }
  app::App& app() { return harness->app(); }
};

TEST(UpdateStage, PreviewStagesTheChosenHunkOnly) {
  PreviewFixture f;
  const auto second = hunk_ids(f.diff(), {2});
  ASSERT_EQ(second.size(), 1u);
  f.app().view.preview_pane.hunk_cursor = second[0];
  f.app().view.preview_pane.visual = true;
  const auto effects = act(*f.harness, Action{Action::Stage{}});
  const auto* request = run_request(effects);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->kind, MutationKind::StageHunks);
  EXPECT_EQ(request->hunk_ids, second);
  EXPECT_FALSE(f.app().view.preview_pane.visual);
  EXPECT_TRUE(succeeded(execute(*request)));
  const auto cached = f.repo.git("diff --cached -U0 | grep '^[-+]l'");
  EXPECT_EQ(cached, "-line 19\n+line nineteen\n");

  // Selected hunks win over the cursor; the next request takes the next id.
  PreviewFixture g;
  g.app().view.preview_pane.hunk_cursor = hunk_ids(g.diff(), {2})[0];
  const auto both = hunk_ids(g.diff(), {1, 2});
  g.app().view.preview_pane.selected_hunks = {both.begin(), both.end()};
  g.app().next_request_id = 9;
  const auto staged = act(*g.harness, Action{Action::Stage{}});
  const auto* all = run_request(staged);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->hunk_ids, (std::vector<std::uint64_t>(g.app().view.preview_pane.selected_hunks.begin(),
                                                        g.app().view.preview_pane.selected_hunks.end())));
  EXPECT_EQ(all->request_id, 9u);
}

TEST(UpdateStage, PreviewRefusals) {
  // Whitespace ignored: the review-only text, the filter off in the record only, an exact diff asked for.
  {
    PreviewFixture f(true);
    f.app().view.preview_pane.hunk_cursor = hunk_ids(f.diff(), {1})[0];
    const auto effects = f.harness->apply({"Stage"});
    ASSERT_EQ(effect_names(effects), (std::vector<std::string>{"Redraw", "PrepareDiff"}));
    EXPECT_EQ(effects[1].find("ignore-whitespace"), std::string::npos) << effects[1];
    EXPECT_EQ(f.app().view.status, "whitespace-filtered hunks are review-only; select an exact hunk");
    EXPECT_EQ(f.app().view.preview_pane.preferences.whitespace, config::WhitespaceMode::Exact);
    EXPECT_EQ(f.app().config.settings.preview.whitespace, config::WhitespaceMode::IgnoreAllSpace);
    EXPECT_TRUE(std::holds_alternative<app::MutationSlot::Idle>(f.app().mutation.value));
  }
  // Neither a selected hunk nor one under the cursor.
  {
    PreviewFixture f;
    f.app().view.preview_pane.hunk_cursor.reset();
    EXPECT_EQ(f.harness->apply({"Stage"}), std::vector<std::string>{"Redraw"});
    EXPECT_EQ(f.app().view.status, "no hunk was selected");
  }
  // A commit's diff cannot be staged.
  {
    PreviewFixture f;
    f.show(acquire_diff(f.repo, {git::diff::DiffTarget::Commit{"HEAD"}}, {}));
    f.app().view.preview_pane.hunk_cursor = hunk_ids(f.diff(), {1})[0];
    EXPECT_EQ(f.harness->apply({"Stage"}), std::vector<std::string>{"Redraw"});
    EXPECT_EQ(f.app().view.status, "the selected diff target cannot be mutated");
  }
}

TEST(UpdateStage, PreviewDiscardParksExactHunksOfEligiblePaths) {
  PreviewFixture f;
  f.app().view.preview_pane.hunk_cursor = hunk_ids(f.diff(), {1})[0];
  EXPECT_EQ(f.harness->apply({"Discard"}), std::vector<std::string>{"Redraw"});
  ASSERT_TRUE(f.app().view.confirmation.has_value());
  EXPECT_EQ(f.app().view.confirmation->hunk_ids, hunk_ids(f.diff(), {1}));
  EXPECT_EQ(git::mutation::describe_mutation(f.app().view.confirmation->subject), "discard exact worktree hunks");
  const auto confirmed = act(*f.harness, Action{Action::Confirm{}});
  const auto* request = run_request(confirmed);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(succeeded(execute(*request)));
  EXPECT_EQ(f.repo.git("diff -U0 | grep '^[-+]l'"), "-line 19\n+line nineteen\n");

  // A diff asked for by folder: the folder has no status entry of its own, so nothing is eligible.
  PreviewFixture g;
  g.repo.sh("mkdir d && echo x > d/x && git add d && git commit -qm d && echo y > d/x");
  reload(*g.harness, "d/x");
  g.app().view.focused_pane = app::Pane::Preview;
  g.show(acquire_diff(g.repo, {git::diff::DiffTarget::Worktree{}}, {"d"}));
  g.app().view.preview_pane.hunk_cursor = hunk_ids(g.diff(), {1})[0];
  EXPECT_EQ(g.harness->apply({"Discard"}), std::vector<std::string>{"Redraw"});
  EXPECT_EQ(g.app().view.status, "discard requires an exact tracked, non-conflicted worktree hunk");
  EXPECT_FALSE(g.app().view.confirmation.has_value());
}

}  // namespace
}  // namespace ovix::test
