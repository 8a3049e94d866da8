/*
 * Exercises the App record in three ways: what it holds before anything is loaded, how apply
 * changes its view and which effects it returns for single actions, and what snapshot shares with
 * the record. The update tests turn the returned effects into text, so they pin the number and
 * order of the effects as well as their kind. The snapshot tests load a real temporary repository,
 * put the other fields in by hand and compare pointers to tell sharing from equal content. Each
 * test builds its own App, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app_script/action_text.hpp"
#include "git/history/history_page.hpp"
#include "model/repository_load.hpp"
#include "support/git_repo.hpp"

namespace ovix::app {
namespace {

using A = Action;

// Sets the four preview settings so that the start-up test can find them in two places: App keeps
// the whole config and also starts view.preview_pane.preferences from its preview part.
config::ConfigState config_with_preferences() {
  config::ConfigState state;
  state.settings.preview = {config::PreviewLayout::Intraline, config::PreviewScope::WholeFile,
                            config::WhitespaceMode::IgnoreAllSpace, true};
  return state;
}

// Keeps the order of the effects, so a comparison with a Lines value fails on a wrong order or an
// extra effect too. An empty result means that the action asked for nothing.
std::vector<std::string> described(const Effects& effects) {
  std::vector<std::string> out;
  for (const auto& e : effects) out.push_back(describe(e));
  return out;
}

using Lines = std::vector<std::string>;

TEST(App, StartsWithNothingLoaded) {
  const config::ConfigState config = config_with_preferences();
  const App app("/some/wt", config);
  EXPECT_EQ(app.view.terminal_width, 80);
  EXPECT_EQ(app.view.terminal_height, 24);
  for (Pane pane : {Pane::Changes, Pane::Preview, Pane::History, Pane::Context}) {
    EXPECT_EQ(app.view.scroll_offsets[pane], ScrollOffset{}) << int(pane);
  }
  // The seven stored ids are 0 while the next one to hand out is 1, so the first real request
  // cannot be mistaken for a slot that has asked for nothing yet.
  for (auto id : {app.repository_request_id, app.history_request_id, app.details_request_id, app.files_request_id,
                  app.refs_request_id, app.remotes_request_id, app.diff_request_id}) {
    EXPECT_EQ(id, 0u);
  }
  EXPECT_EQ(app.next_request_id, 1u);
  EXPECT_EQ(app.view.focused_pane, Pane::Changes);
  EXPECT_EQ(app.view.context_pane.tab, ContextTab::Branches);
  EXPECT_EQ(app.view.preview_pane.source, PreviewSource::Changes);
  EXPECT_TRUE(std::holds_alternative<RepositoryContextState::Discovering>(app.repository.value));
  EXPECT_EQ(app.view.preview_pane.preferences, config.settings.preview);
  EXPECT_EQ(app.config, config);
  EXPECT_EQ(app.worktree_path, "/some/wt");
  EXPECT_EQ(app.view.layout_generation, 0u);
  // The rows are an empty list behind a pointer that is set, so readers need no null check before
  // the first page arrives. ASSERT ends the test on null because the next line dereferences it.
  ASSERT_NE(app.history.entries, nullptr);
  EXPECT_TRUE(app.history.entries->empty());
  EXPECT_TRUE(std::holds_alternative<MutationSlot::Idle>(app.mutation.value));
  EXPECT_TRUE(std::holds_alternative<SyncSlot::Idle>(app.sync.value));
  EXPECT_TRUE(std::holds_alternative<PendingConfirmation::None>(app.pending_confirmation.value));
  EXPECT_EQ(app.focused_route(), Route::Changes);
}

// The Changes and History panes fix the route alone, the Context pane takes it from its tab, and
// the Preview takes it from its source, going on to the tab only when that source is Context.
// Columns that must not matter hold misleading values: the first row has the source History and
// the tab Tags, yet the focus on Changes gives Route::Changes.
TEST(App, FocusedRouteFollowsThePaneOrThePreviewSource) {
  struct Case {
    Pane focus;
    PreviewSource source;
    ContextTab tab;
    Route route;
  } cases[] = {
      {Pane::Changes, PreviewSource::History, ContextTab::Tags, Route::Changes},
      {Pane::History, PreviewSource::Changes, ContextTab::Tags, Route::History},
      {Pane::Context, PreviewSource::Changes, ContextTab::Branches, Route::Branches},
      {Pane::Context, PreviewSource::Changes, ContextTab::Stashes, Route::Stashes},
      {Pane::Preview, PreviewSource::Changes, ContextTab::Remotes, Route::Changes},
      {Pane::Preview, PreviewSource::History, ContextTab::Remotes, Route::History},
      {Pane::Preview, PreviewSource::Context, ContextTab::Remotes, Route::Remotes},
      {Pane::Preview, PreviewSource::Context, ContextTab::Tags, Route::Tags},
  };
  // One App serves all rows; this works because each row sets all three inputs, leaving nothing
  // from the row before.
  App app("/wt", {});
  for (const auto& c : cases) {
    app.view.focused_pane = c.focus;
    app.view.preview_pane.source = c.source;
    app.view.context_pane.tab = c.tab;
    EXPECT_EQ(app.focused_route(), c.route) << int(c.focus) << " " << int(c.source) << " " << int(c.tab);
  }
}

TEST(AppUpdate, ResizeToANewSizeRaisesTheGenerationOnce) {
  App app("/wt", {});
  // Set by hand so that both outcomes can be seen: the resize to a new size must remove the hint,
  // and the repeated resize further down must leave it.
  app.view.hover_hint = "Stage";
  EXPECT_EQ(described(app.apply({A::Resize{120, 40}})), Lines{"Redraw"});
  EXPECT_EQ(app.view.layout_generation, 1u);
  EXPECT_EQ(app.view.terminal_width, 120);
  EXPECT_EQ(app.view.terminal_height, 40);
  EXPECT_EQ(app.view.hover_hint, std::nullopt);

  app.view.hover_hint = "Stage";
  EXPECT_TRUE(app.apply({A::Resize{120, 40}}).empty());
  EXPECT_EQ(app.view.layout_generation, 1u);
  EXPECT_EQ(app.view.hover_hint, "Stage");  // an unchanged size keeps the hint

  // One dimension is enough.
  EXPECT_EQ(described(app.apply({A::Resize{120, 41}})), Lines{"Redraw"});
  EXPECT_EQ(described(app.apply({A::Resize{121, 41}})), Lines{"Redraw"});
  // Four resizes ran, but only those to 120x40, 120x41 and 121x41 changed a dimension, so the
  // counter stands at 3 and not at 4.
  EXPECT_EQ(app.view.layout_generation, 3u);
}

TEST(AppUpdate, HoverRedrawsOnlyWhenTheHintChanges) {
  // The steps share one App, and each is compared with the hint left by the step before. The first
  // none meets a record without a hint and gives no effect, while the none after "Push" clears a
  // hint and redraws.
  struct Step {
    std::optional<std::string> hint;
    Lines effects;
  } steps[] = {
      {std::nullopt, {}},
      {"Fetch", {"Redraw"}},
      {"Fetch", {}},
      {"Push", {"Redraw"}},
      {std::nullopt, {"Redraw"}},
      {std::nullopt, {}},
  };
  App app("/wt", {});
  for (const auto& step : steps) {
    EXPECT_EQ(described(app.apply({A::Hover{step.hint}})), step.effects) << step.hint.value_or("none");
    EXPECT_EQ(app.view.hover_hint, step.hint);
  }
  // Hints lie outside the layout: six hover steps leave the generation where it began.
  EXPECT_EQ(app.view.layout_generation, 0u);
}

TEST(AppUpdate, SetStatusReplacesTheStatusAndRedraws) {
  App app("/wt", {});
  EXPECT_EQ(described(app.apply({A::SetStatus{"config: bad key"}})), Lines{"Redraw"});
  EXPECT_EQ(app.view.status, "config: bad key");
  EXPECT_EQ(described(app.apply({A::SetStatus{"again"}})), Lines{"Redraw"});
  EXPECT_EQ(app.view.status, "again");
}

TEST(AppUpdate, APendingGSurvivesOnlyItsChordKeysAndTheTick) {
  // The chord keys find the g still pending and complete their chord (gt, gT, gg), which uses
  // it up; the tick keeps it; every other action drops it before it is handled.
  struct Case {
    Action action;
    bool keeps;
    // Tells a completed chord from a dropped g, which both end with pending_g false. Trust must
    // arrive at History and PreviousRouteChord at Stashes, while the other rows stay on Changes,
    // where a new App starts.
    Route route;  // where the focus is afterwards
  } cases[] = {
      {{A::Tick{}}, true, Route::Changes},
      {{A::Trust{}}, false, Route::History},
      {{A::PreviousRouteChord{}}, false, Route::Stashes},
      {{A::GotoPrefix{}}, false, Route::Changes},
      {{A::Digit{3}}, false, Route::Changes},
      {{A::SetStatus{"drawn"}}, false, Route::Changes},
      {{A::Hover{std::nullopt}}, false, Route::Changes},  // even when nothing else changes
      {{A::Resize{80, 24}}, false, Route::Changes},
      {{A::PreviewPreferencesSaved{}}, false, Route::Changes},
      {{A::Motion{MotionKind::Down}}, false, Route::Changes},
  };
  for (const auto& c : cases) {
    App app("/wt", {});
    app.view.pending_g = true;
    // Any value other than 0 would do: it makes the reset visible in the rows where the g goes
    // away. The Tick row is left out of that check and only shows that the g stays.
    app.view.idle_ticks = 4;
    app.apply(c.action);
    EXPECT_EQ(app.view.pending_g, c.keeps) << describe(c.action);
    EXPECT_EQ(app.focused_route(), c.route) << describe(c.action);
    if (!c.keeps) {
      EXPECT_EQ(app.view.idle_ticks, 0) << describe(c.action);
    }
  }
}

TEST(AppApply, TakesTheLayoutAroundEveryActionButTheGeometryNeutralOnes) {
  // These are action tags, the same numbers that action_takes_layout receives. The loop visits
  // every tag below Action::kCount, and one that is not listed must take the layout. When the
  // numbering of the actions changes, this list has to be renumbered with it.
  const std::vector<std::uint8_t> neutral = {0, 2, 10, 12, 24, 25, 41, 42, 43, 44, 45, 56, 58, 59, 63, 64, 65, 66, 74, 78};
  for (std::uint8_t tag = 0; tag < Action::kCount; ++tag) {
    const bool is_neutral = std::find(neutral.begin(), neutral.end(), tag) != neutral.end();
    EXPECT_EQ(action_takes_layout(tag), !is_neutral) << action_name(tag);
  }
}

// A repository with one commit and one modified file, loaded as discovery loads it.
std::shared_ptr<const model::RepositoryContext> load(const test::GitRepo& repo, std::uint64_t generation) {
  // Runs the load to its end on the calling thread with a token that is not cancelled. The caller
  // picks the generation, which lets a test tell two loads of one repository apart.
  auto loaded = model::load_context(repo.path(), model::DiscoveryGeneration{generation},
                                    model::discovery_settings(), platform::CancelToken{});
  EXPECT_TRUE(loaded.has_value());
  // std::get throws when the result holds an alternative other than Ready, so a test does not go
  // on with a repository in another state.
  return std::get<model::RepositoryLoad::Ready>(loaded->value).context;
}

TEST(AppSnapshot, SharesTheLargePartsAndCopiesTheRest) {
  test::GitRepo repo;
  repo.commit_file("src/main.rs", "fn main() {}\n", "first");
  repo.sh("echo changed >> src/main.rs");

  App app(repo.path(), config_with_preferences());
  app.repository = {RepositoryContextState::Ready{load(repo, 1)}};
  git::history::HistoryPage page;
  page.commits.push_back(git::history::Commit{});
  // Keeps the 40 hex digits of the commit id and cuts off the line end that git prints after them.
  page.commits.back().id = repo.git("rev-parse HEAD").substr(0, 40);
  app.history.append_page(page);
  app.commit_files = std::make_shared<const git::history::ChangedPaths>(
      git::history::ChangedPaths{page.commits.back().id, {"src/main.rs"}});
  app.view.history_pane.details = std::make_shared<const git::history::CommitDetails>();
  app.remotes.remotes.edit().push_back({"origin", "origin", {"https://example.invalid/r"}, {}, std::nullopt});
  app.remotes.branches.edit().push_back({"origin", "refs/heads/main", "main", "abc"});
  app.remotes.current_branch = "main";
  git::remote::ConfiguredUpstream upstream;
  upstream.remote = "origin";
  upstream.merge_ref = "refs/heads/main";
  app.remotes.upstream = upstream;
  app.remotes_generation = model::DiscoveryGeneration{1};
  // The ids only have to be recognisable afterwards. They do not form a possible sequence, since
  // the next id 4 is below the used ids 5 and 9; snapshot is expected to leave them alone, not to
  // make sense of them.
  app.repository_request_id = 5;
  app.diff_request_id = 9;
  app.next_request_id = 4;
  app.repository_loading = true;
  app.pending_confirmation = {PendingConfirmation::AmendComposer{}};
  app.view.confirmation = ConfirmationDialog{
      {}, {}, {}, git::mutation::ConfirmationSubject{git::mutation::ConfirmationSubject::Mutation{}}, 0};
  app.view.status = "ready";

  // A full copy from before the snapshot, against which the end of the test shows that taking one
  // does not alter the view.
  const ViewState view_before = app.view;
  const AppSnapshot snap = app.snapshot();

  // Shared, not copied.
  EXPECT_EQ(snap.history.entries, app.history.entries);
  EXPECT_EQ(snap.history.entries->size(), 1u);
  EXPECT_EQ(snap.context.ready(), app.repository.ready());
  // Two null pointers would pass the line above as well, so the shared context must also be shown
  // to exist.
  EXPECT_NE(snap.context.ready(), nullptr);
  EXPECT_EQ(snap.commit_files, app.commit_files);
  EXPECT_EQ(snap.view.history_pane.details, app.view.history_pane.details);
  // The remote list's four parts under their own names.
  EXPECT_EQ(snap.remotes, app.remotes.remotes);
  EXPECT_EQ(snap.remote_tracking_refs, app.remotes.branches);
  EXPECT_EQ(snap.remote_branch, "main");
  EXPECT_EQ(snap.upstream, app.remotes.upstream);
  // This is repository_loading, set to true above, under the name the snapshot gives it.
  EXPECT_TRUE(snap.refresh_running);
  EXPECT_EQ(snap.worktree_path, repo.path());
  EXPECT_EQ(snap.config, app.config);
  EXPECT_EQ(snap.view, app.view);  // the dialog is drawn; its parked request stays behind
  EXPECT_TRUE(snap.view.confirmation.has_value());

  // Taking it changed nothing.
  EXPECT_EQ(app.view, view_before);
  EXPECT_EQ(app.repository_request_id, 5u);
  EXPECT_EQ(app.diff_request_id, 9u);
  EXPECT_EQ(app.next_request_id, 4u);
  EXPECT_EQ(app.remotes_generation, model::DiscoveryGeneration{1});
  EXPECT_TRUE(std::holds_alternative<PendingConfirmation::AmendComposer>(app.pending_confirmation.value));
}

// The branch, tag, remote and stash lists a load installs are shared by every snapshot; the next
// load installs new lists and leaves the snapshots taken before it with the old ones.
TEST(AppSnapshot, SharesTheListsALoadInstallsUntilTheNextLoad) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  App app(repo.path(), {});
  app.repository = {RepositoryContextState::Ready{load(repo, 1)}};
  const auto generation = app.repository.ready()->generation;
  // The results built in install carry these ids together with the worktree path and the
  // generation, so they match the requests the record is waiting for.
  app.refs_request_id = 3;
  app.remotes_request_id = 4;
  // Delivers one entry per name in each of the five lists through the load actions, not by
  // assignment, so the test covers the way apply stores what a load brings.
  const auto install = [&](std::vector<std::string> names) {
    git::RefLists refs;
    git::remote::RemoteList remotes;
    std::vector<git::stash::StashEntry> stashes;
    for (const auto& name : names) {
      refs.branches.push_back({"refs/heads/" + name, name, std::string(40, 'a'), std::nullopt, 0, 0, false});
      refs.tags.push_back({"refs/tags/" + name, name, std::string(40, 'b'), std::string(40, 'b')});
      remotes.remotes.push_back({name, name, {}, {}, std::nullopt});
      remotes.branches.push_back({name, "refs/heads/" + name, name, std::string(40, 'c')});
      git::stash::StashEntry stash;
      // 39 times d plus the first letter of the name makes a 40 character id, ending in m for
      // "main" and t for "topic". Names passed in one call therefore need different first letters
      // to get different stash keys.
      stash.key.id = stash.key.revision = std::string(39, 'd') + name.substr(0, 1);
      stash.selector = "stash@{" + std::to_string(stashes.size()) + "}";
      stashes.push_back(std::move(stash));
    }
    // Three actions are needed to replace all five lists: the refs arrive in two halves under one
    // request id, and the remotes with their branches under another.
    app.apply({A::RefsLoaded{RefsHalf::BranchesAndTags, A::RefsLoaded::Lists{std::move(refs)}, app.worktree_path,
                             generation, app.refs_request_id}});
    app.apply({A::RefsLoaded{RefsHalf::Stashes, A::RefsLoaded::Lists{std::move(stashes)}, app.worktree_path, generation,
                             app.refs_request_id}});
    app.apply({A::RemotesLoaded{app.worktree_path, std::move(remotes), generation, app.remotes_request_id}});
  };
  // Addresses of the first elements show sharing, which equal contents would not. The order of the
  // five must be the same as in app_storage, because the results are compared position by
  // position.
  const auto storage = [](const auto& s) {
    return std::vector<const void*>{s.branches.data(), s.tags.data(), s.remotes.data(), s.remote_tracking_refs.data(),
                                    s.stashes.data()};
  };
  const auto app_storage = [&] {
    return std::vector<const void*>{app.branches.data(), app.tags.data(), app.remotes.remotes.data(),
                                    app.remotes.branches.data(), app.stashes.data()};
  };

  install({"main", "topic"});
  // Lists left empty by an ignored load could have equal data pointers without sharing anything,
  // so the sizes are settled before addresses are compared.
  ASSERT_EQ(app.branches.size(), 2u);
  ASSERT_EQ(app.stashes.size(), 2u);
  ASSERT_EQ(app.remotes.branches.size(), 2u);
  const AppSnapshot first = app.snapshot();
  const AppSnapshot second = app.snapshot();
  EXPECT_EQ(storage(first), app_storage());
  EXPECT_EQ(storage(second), app_storage());

  install({"other"});
  ASSERT_EQ(app.branches.size(), 1u);
  // Both snapshots still hold the old lists, so that memory cannot have been reused, and a
  // different address really means a new list.
  const auto old_storage = storage(first);
  const auto new_storage = app_storage();
  for (std::size_t i = 0; i < new_storage.size(); ++i) EXPECT_NE(new_storage[i], old_storage[i]) << i;
  EXPECT_EQ(storage(second), old_storage);
  EXPECT_EQ(first.branches.size(), 2u);
  EXPECT_EQ(first.branches[1].name, "topic");
  EXPECT_EQ(first.tags.back().name, "topic");
  EXPECT_EQ(first.remotes.back().name, "topic");
  EXPECT_EQ(first.remote_tracking_refs.back().remote_ref, "refs/heads/topic");
  EXPECT_EQ(first.stashes.size(), 2u);
  EXPECT_EQ(app.snapshot().branches.front().name, "other");
}

TEST(AppSnapshot, KeepsReplacedPartsAliveUntilDropped) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  App app(repo.path(), {});
  app.repository = {RepositoryContextState::Ready{load(repo, 1)}};
  app.commit_files = std::make_shared<const git::history::ChangedPaths>();

  // Weak pointers watch the three objects without owning them, so the test itself does not keep
  // alive what it wants to see freed.
  std::weak_ptr<const model::RepositoryContext> old_context =
      std::get<RepositoryContextState::Ready>(app.repository.value).context;
  std::weak_ptr<const model::history::HistoryRows> old_entries = app.history.entries;
  std::weak_ptr<const git::history::ChangedPaths> old_files = app.commit_files;
  {
    const AppSnapshot snap = app.snapshot();
    // From here on the record has let go of the old context, rows and files, and the snapshot
    // keeps them alive. The generations 1 and 2 show which context each side holds.
    app.repository = {RepositoryContextState::Ready{load(repo, 2)}};
    app.history = model::history::HistoryModel{};
    app.commit_files.reset();
    EXPECT_FALSE(old_context.expired());
    EXPECT_FALSE(old_entries.expired());
    EXPECT_FALSE(old_files.expired());
    EXPECT_EQ(snap.context.ready()->generation.value(), 1u);
    EXPECT_EQ(app.repository.ready()->generation.value(), 2u);
  }
  // The snapshot ended with the block above and was the last owner. A reference kept anywhere else
  // would leave one of these pointers unexpired.
  EXPECT_TRUE(old_context.expired());
  EXPECT_TRUE(old_entries.expired());
  EXPECT_TRUE(old_files.expired());
}

}  // namespace
}  // namespace ovix::app
