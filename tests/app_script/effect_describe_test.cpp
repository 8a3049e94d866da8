/*
 * Fixes the one-line text that describe gives for effects, including field order and which fields
 * are left out. The single test first builds the larger requests, then compares a table of effects
 * with their lines, and finally uses the kind numbers to check that no kind lacks a row. Effects
 * are only written here, not read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/effect.hpp"
#include "app_script/action_text.hpp"

namespace ovix::app {
namespace {

using E = Effect;
// Appears in the rows as generation=4. The preview helper sets the same number itself, while the
// fetch request leaves its generation unset and prints generation=0.
constexpr model::DiscoveryGeneration kGeneration{4};
using git::diff::DiffTarget;
using git::repository::HeadState;

// Sets only the root, target, paths and generation. The context=3, layout=unified and scope=patch
// in the expected lines are therefore defaults of the request types, and changing a default
// changes those lines. With no paths given, the paths field is missing from the text altogether.
PreviewRequest preview(DiffTarget target, std::vector<std::filesystem::path> paths = {}) {
  PreviewRequest r;
  r.worktree_root = "/wt";
  r.request.target = std::move(target);
  r.request.paths = std::move(paths);
  r.generation = model::DiscoveryGeneration{4};
  return r;
}

TEST(EffectDescribe, EveryKindInFieldOrder) {
  // The kind is not set, so the row for this request also shows the default, printed as "stage
  // paths".
  git::mutation::MutationRequest stage;
  stage.worktree_path = "/wt";
  stage.repository_path = "/wt";
  // One path has a space and the other a line break, so the list needs quotes around its items and
  // an escape within them.
  stage.paths = {"a b", "c\nd"};
  stage.expected_head = {HeadState::Branch{"main", "abc123"}};
  stage.request_id = 6;
  // Copied after the stage request is filled, so it keeps the roots and request id 6. The paths
  // are cleared because they would otherwise be printed, and the operation kind turns the text
  // into "abort rebase".
  git::mutation::MutationRequest abort = stage;
  abort.paths.clear();
  abort.kind = git::mutation::MutationKind::AbortOperation;
  abort.sub_kind = git::repository::OperationKind::Rebase;
  abort.expected_head = {HeadState::Detached{"def456"}};
  git::remote::SyncRequest push;
  // Differs from the worktree on purpose: the line prints repository= and path= separately, and
  // equal values would hide a swap of the two.
  push.repository = "/wt/.git";
  push.worktree = "/wt";
  push.remote = "origin";
  push.branch = "main";
  push.source_ref = "refs/heads/main";
  push.remote_ref = "refs/heads/main";
  push.head = {HeadState::Branch{"main", "abc123"}};
  push.operation_id = 2;
  push.generation = 4;
  push.set_upstream = true;
  push.kind = git::remote::SyncKind::PushSetUpstream;
  // Leaves branch, refs and upstream flag unset, and the line omits them. The kind is not set
  // either and prints as fetch.
  git::remote::SyncRequest fetch;
  fetch.repository = "/wt";
  fetch.worktree = "/wt";
  fetch.remote = "origin";
  fetch.head = {HeadState::Unborn{"main"}};
  fetch.operation_id = 1;
  config::Settings settings;
  // The only changed setting; it shows up as wrap=true, while the other values in that line are
  // defaults.
  settings.preview.word_wrap = true;
  config::PreviewPreferences preferences{config::PreviewLayout::Intraline, config::PreviewScope::WholeFile,
                                         config::WhitespaceMode::IgnoreAllSpace, false};
  PreviewRequest ignoring = preview(DiffTarget{DiffTarget::Index{}});
  // Printed as a bare word with no value, and only when set: the other PrepareDiff rows do not
  // have it.
  ignoring.request.ignore_whitespace = true;
  ignoring.layout = config::PreviewLayout::Intraline;

  // Between them the rows show the three head forms, branch:"main"@abc123, detached:def456 and
  // unborn:"main", and the five diff targets, where a stash is reduced to its id, as in stash:s1.
  // The history row passes only the offset; size=100 is added by the effect or its text.
  struct Case {
    Effect effect;
    std::string text;
  } cases[] = {
      {{E::Redraw{}}, "Redraw"},
      {{E::DiscoverRepository{"/w t", 1}}, R"(DiscoverRepository(path="/w t", id=1))"},
      {{E::LoadHistoryPage{"/wt", "/wt", kGeneration, 2, 100}},
       R"(LoadHistoryPage(path="/wt", root="/wt", generation=4, id=2, offset=100, size=100))"},
      {{E::LoadCommitDetails{"/wt", "/wt", "abc", kGeneration, 3}},
       R"(LoadCommitDetails(path="/wt", root="/wt", commit="abc", generation=4, id=3))"},
      {{E::LoadCommitFiles{"/wt", "/wt", "abc", kGeneration, 5}},
       R"(LoadCommitFiles(path="/wt", root="/wt", commit="abc", generation=4, id=5))"},
      {{E::LoadRefs{"/wt", "/wt", kGeneration, 1}}, R"(LoadRefs(path="/wt", root="/wt", generation=4, id=1))"},
      {{E::LoadRemotes{"/wt", "/wt", {HeadState::Branch{"main", "abc"}}, kGeneration, 1}},
       R"(LoadRemotes(path="/wt", root="/wt", head=branch:"main"@abc, generation=4, id=1))"},
      {{E::PrepareDiff{"/wt", preview(DiffTarget{DiffTarget::Worktree{}}, {"src/a.rs"}), 7}},
       R"(PrepareDiff(path="/wt", root="/wt", target=worktree, paths=["src/a.rs"], context=3, generation=4, layout=unified, scope=patch, id=7))"},
      {{E::PrepareDiff{"/wt", ignoring, 8}},
       R"(PrepareDiff(path="/wt", root="/wt", target=index, context=3, ignore-whitespace, generation=4, layout=intraline, scope=patch, id=8))"},
      {{E::PrepareDiff{"/wt", preview(DiffTarget{DiffTarget::Commit{"c1"}}), 9}},
       R"(PrepareDiff(path="/wt", root="/wt", target=commit:c1, context=3, generation=4, layout=unified, scope=patch, id=9))"},
      {{E::PrepareDiff{"/wt", preview(DiffTarget{DiffTarget::Range{"c1", "c2"}}), 9}},
       R"(PrepareDiff(path="/wt", root="/wt", target=range:c1..c2, context=3, generation=4, layout=unified, scope=patch, id=9))"},
      {{E::PrepareDiff{"/wt", preview(DiffTarget{DiffTarget::Stash{{"s1", "s1", "", "", "", 0}, "b"}}), 9}},
       R"(PrepareDiff(path="/wt", root="/wt", target=stash:s1, context=3, generation=4, layout=unified, scope=patch, id=9))"},
      {{E::RunMutation{stage}},
       R"(RunMutation(path="/wt", root="/wt", paths=["a b", "c\nd"], head=branch:"main"@abc123, id=6, kind="stage paths"))"},
      {{E::RunMutation{abort}}, R"(RunMutation(path="/wt", root="/wt", head=detached:def456, id=6, kind="abort rebase"))"},
      {{E::StartSync{push}},
       R"(StartSync(repository="/wt/.git", path="/wt", remote="origin", branch="main", source="refs/heads/main", destination="refs/heads/main", head=branch:"main"@abc123, id=2, generation=4, set-upstream, kind=push-set-upstream))"},
      {{E::CancelFetch{"/wt", 1}}, R"(CancelFetch(path="/wt", id=1))"},
      {{E::InteractiveSync{fetch}},
       R"(InteractiveSync(repository="/wt", path="/wt", remote="origin", head=unborn:"main", id=1, generation=0, kind=fetch))"},
      {{E::LoadConfig{"/wt", 3}}, R"(LoadConfig(path="/wt", id=3))"},
      {{E::PersistTrust{"/real/wt", 3}}, R"(PersistTrust(path="/real/wt", id=3))"},
      {{E::SavePreviewPreferences{preferences}},
       "SavePreviewPreferences(layout=intraline, scope=whole-file, whitespace=ignore-all-space, wrap=false)"},
      {{E::ApplyTerminalSettings{settings}},
       "ApplyTerminalSettings(bindings=0, layout=unified, scope=patch, whitespace=exact, wrap=true, "
       "theme=terminal, mouse=true, pane-controls=true, color=auto)"},
      {{E::PaneCommand{effects::PaneCommandKind::Resize, Direction::Up}}, "PaneCommand(resize, up)"},
      {{E::CopyToClipboard{"id\t1"}}, R"(CopyToClipboard("id\t1"))"},
      {{E::CancelDiff{}}, "CancelDiff"},
      {{E::Quit{}}, "Quit"},
      {{E::Suspend{}}, "Suspend"},
      {{E::ReadPathIdentity{"/wt", "/wt", {"a b", "c"}, 6}},
       R"(ReadPathIdentity(path="/wt", root="/wt", paths=["a b", "c"], id=6))"},
  };
  // One flag per effect kind. The index is not checked by operator[], so kind() must stay below
  // kCount.
  std::vector<bool> seen(Effect::kCount);
  for (const auto& c : cases) {
    seen[c.effect.kind()] = true;
    EXPECT_EQ(describe(c.effect), c.text);
  }
  // A kind added without a row fails here, and the message gives its number.
  for (std::size_t kind = 0; kind < seen.size(); ++kind) EXPECT_TRUE(seen[kind]) << kind;
}

}  // namespace
}  // namespace ovix::app
