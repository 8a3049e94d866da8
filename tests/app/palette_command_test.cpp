/*
 * Checks which commands the palette and the footer offer for a pane, a Context tab, a sync state
 * and a running Git operation, and which action a table row leads to. Lists are compared as plain
 * integers through ids(), so membership and order both count, and renumbering the enum breaks the
 * literals here. The pane and sync lists are checked on their own first, then inside the palette
 * and footer lists, where the same runs of ids return. The merge test loads its context from a
 * real repository; the others use hand-made values.
 */
#include "app/palette_command.hpp"
#include "app/trust_offer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/action.hpp"
#include "app_script/action_text.hpp"
#include "support/git_repo.hpp"
#include "support/loaded_context.hpp"

namespace ovix::app {
namespace {

using git::repository::OperationAction;
using git::repository::OperationActions;
using Ids = std::vector<int>;

// Keeps the order and any repeats, so a command offered twice makes a comparison fail.
Ids ids(const CommandList& list) {
  Ids out;
  for (auto id : list) out.push_back(static_cast<int>(id));
  return out;
}

// Builds a failed sync whose outcome differs from a default one in its failure kind alone, so a
// retry that shows up in a test comes from that kind.
SyncSlot failed_with(git::GitFailureKind kind) {
  git::remote::SyncOutcome outcome;
  outcome.failure_kind = std::move(kind);
  return SyncSlot{SyncSlot::Failed{std::move(outcome)}};
}

// Lives at namespace scope, so the reference member of a case table can bind to it for the whole
// run.
const SyncSlot kIdle{SyncSlot::Idle{}};

TEST(PaletteCommands, TableMatchesItsIdsAndActions) {
  ASSERT_EQ(command_table().size(), kPaletteCommandCount);
  // Two keys are shared by a pair each; the pane decides which one is offered.
  EXPECT_EQ(command_info(PaletteCommand::PreviousHunk).key, command_info(PaletteCommand::PreviousCollection).key);
  EXPECT_EQ(command_info(PaletteCommand::ApplyStashRetain).key, command_info(PaletteCommand::Pull).key);
  // The retaining stash apply runs the Pull action, whose handler applies on the Stashes tab.
  EXPECT_EQ(command_info(PaletteCommand::ApplyStashRetain).action, command_info(PaletteCommand::Pull).action);
  // An action is a tag with an optional argument. Tags are numbered apart from command ids: 31
  // here is the tag of Pull, while 31 in the lists below is a command offered during a merge.
  EXPECT_EQ(command_info(PaletteCommand::Pull).action, (CommandAction{31, std::nullopt}));
  // The argument picks the variant within a tag: the next test describes {46, 1} as Hunk(previous)
  // and {5, 3} as FocusPane(context).
  EXPECT_EQ(command_info(PaletteCommand::PreviousHunk).action, (CommandAction{46, 1}));
  EXPECT_EQ(command_info(PaletteCommand::NextCollection).action, (CommandAction{36, 4}));
  EXPECT_EQ(command_info(PaletteCommand::OpenRepository).action, (CommandAction{5, 3}));
  EXPECT_EQ(command_info(PaletteCommand::Skip).action, (CommandAction{35, 2}));
  EXPECT_EQ(command_info(PaletteCommand::Suspend).description, "Suspend ovix");
}

TEST(PaletteCommands, RowActionsAreTheTablesActions) {
  for (const CommandInfo& row : command_table()) {
    // This loop compares the tag alone. Arguments are covered by the cases below, where describe()
    // prints them in brackets.
    const Action action = palette_row_action(row.id);
    EXPECT_EQ(action.tag(), row.action.tag) << row.name;
  }
  struct Case {
    PaletteCommand id;
    const char* action;
  } cases[] = {
      {PaletteCommand::ApplyStashRetain, "Pull"},
      {PaletteCommand::Pull, "Pull"},
      {PaletteCommand::PreviousHunk, "Hunk(previous)"},
      {PaletteCommand::OpenRepository, "FocusPane(context)"},
      {PaletteCommand::NextCollection, "Context(next)"},
      {PaletteCommand::Skip, "Operation(skip)"},
      {PaletteCommand::Suspend, "Suspend"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(palette_row_action(c.id)), c.action) << c.action;
}

// The tab changes the list of the Context pane: Tags gives {5, 19, 20}, and Stashes adds 21 and 23
// to those. Changes gives 5 to 11 under Tags here and again under Branches in
// AvailableCommandsPerPane.
TEST(PaletteCommands, PaneListsAndFooterLabels) {
  struct Case {
    Pane pane;
    ContextTab tab;
    Ids commands;
  } cases[] = {
      {Pane::Changes, ContextTab::Tags, {5, 6, 7, 8, 9, 10, 11}},
      {Pane::Preview, ContextTab::Branches, {12, 13, 15, 16, 17, 18, 8, 9, 14}},
      {Pane::History, ContextTab::Branches, {5, 6, 13, 15, 16, 14}},
      {Pane::Context, ContextTab::Branches, {5, 21, 22, 19, 20}},
      {Pane::Context, ContextTab::Tags, {5, 19, 20}},
      {Pane::Context, ContextTab::Remotes, {19, 20}},
      {Pane::Context, ContextTab::Stashes, {5, 21, 23, 19, 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(pane_commands(c.pane, c.tab)), c.commands) << int(c.pane);

  // Pane and tab choose the wording together: on the Stashes tab the retaining apply reads "Apply
  // & keep" in the Context pane but "Safe apply" in Changes.
  struct Label {
    PaletteCommand id;
    Pane pane;
    ContextTab tab;
    std::string_view label;
  } labels[] = {
      {PaletteCommand::Activate, Pane::Changes, ContextTab::Branches, "Open"},
      {PaletteCommand::Activate, Pane::History, ContextTab::Branches, "Preview"},
      {PaletteCommand::Activate, Pane::Context, ContextTab::Branches, "Switch"},
      {PaletteCommand::Activate, Pane::Context, ContextTab::Remotes, "Fetch"},
      {PaletteCommand::Create, Pane::Context, ContextTab::Stashes, "New stash"},
      {PaletteCommand::Create, Pane::Context, ContextTab::Tags, "Create"},
      {PaletteCommand::Delete, Pane::Context, ContextTab::Tags, "Delete branch"},
      {PaletteCommand::ApplyStashRetain, Pane::Context, ContextTab::Stashes, "Apply & keep"},
      {PaletteCommand::ApplyStashRetain, Pane::Changes, ContextTab::Stashes, "Safe apply"},
      {PaletteCommand::Continue, Pane::Context, ContextTab::Branches, "Cont."},
  };
  for (const auto& l : labels) EXPECT_EQ(footer_label(l.id, l.pane, l.tab), l.label) << int(l.id);
}

// A retry comes after the three usual commands. A non-fast-forward rejection adds 28, while
// missing credentials or an unverified host key add 29. A stale lease is a rejected push too but
// adds nothing, so the inner rejection has to be examined, not just the outer kind.
TEST(PaletteCommands, SynchronisationRetriesFollowTheKeptFailure) {
  using K = git::GitFailureKind;
  using R = git::PushRejection;
  struct Case {
    const char* what;
    SyncSlot sync;
    Ids commands;
  } cases[] = {
      {"idle", kIdle, {25, 26, 27}},
      {"running", SyncSlot{SyncSlot::Running{}}, {25, 26, 27}},
      {"non-fast-forward", failed_with(K{K::RejectedPush{R{R::NonFastForward{}}}}), {25, 26, 27, 28}},
      {"stale lease", failed_with(K{K::RejectedPush{R{R::StaleLease{}}}}), {25, 26, 27}},
      {"credentials", failed_with(K{K::CredentialsRequired{}}), {25, 26, 27, 29}},
      {"host key", failed_with(K{K::SshHostVerificationRequired{}}), {25, 26, 27, 29}},
      {"time-out", failed_with(K{K::TimedOut{}}), {25, 26, 27}},
  };
  // The last argument decides whether 25, the fetch, is listed: with true the Changes pane starts
  // at 25, with false it starts at 26.
  for (const auto& c : cases) EXPECT_EQ(ids(sync_commands(Pane::Changes, ContextTab::Branches, c.sync, true)), c.commands) << c.what;
  // Here 24 stands in the place of 26, the Pull. The two share a key, so offering both at once
  // would make that key ambiguous.
  EXPECT_EQ(ids(sync_commands(Pane::Context, ContextTab::Stashes, kIdle, false)), (Ids{24, 27}));
  // The retaining apply is a Stashes-tab command of the Context pane only.
  EXPECT_EQ(ids(sync_commands(Pane::Changes, ContextTab::Stashes, kIdle, false)), (Ids{26, 27}));
}

// The expected lists are built in a fixed order: 34 if trust is pending, the sync commands with
// any retry, the pane's own commands, the operation commands, then the same closing run from 3 to
// 35. The preview case allows the merge actions yet expects no 30 or 31, because those belong to
// the Context pane.
TEST(PaletteCommands, AvailableCommandsPerPane) {
  using K = git::GitFailureKind;
  const SyncSlot rejected = failed_with(K{K::RejectedPush{git::PushRejection{git::PushRejection::NonFastForward{}}}});
  const OperationActions merge{OperationAction::Continue, OperationAction::Abort};
  struct Case {
    const char* what;
    Pane pane;
    ContextTab tab;
    bool trust;
    OperationActions allowed;
    const SyncSlot& sync;
    Ids commands;
  } cases[] = {
      {"changes", Pane::Changes, ContextTab::Branches, false, {}, kIdle,
       {25, 26, 27, 5, 6, 7, 8, 9, 10, 11, 3, 4, 33, 0, 1, 2, 36, 35}},
      {"trust pending", Pane::Changes, ContextTab::Branches, true, {}, kIdle,
       {34, 25, 26, 27, 5, 6, 7, 8, 9, 10, 11, 3, 4, 33, 0, 1, 2, 36, 35}},
      {"stashes", Pane::Context, ContextTab::Stashes, false, {}, kIdle,
       {25, 24, 27, 5, 21, 23, 19, 20, 3, 4, 33, 0, 1, 2, 36, 35}},
      {"remotes", Pane::Context, ContextTab::Remotes, false, {}, kIdle,
       {25, 26, 27, 19, 20, 3, 4, 33, 0, 1, 2, 36, 35}},
      {"rejected push", Pane::History, ContextTab::Branches, false, {}, rejected,
       {25, 26, 27, 28, 5, 6, 13, 15, 16, 14, 3, 4, 33, 0, 1, 2, 36, 35}},
      // Stage and Discard repeat in the Preview's own list only once.
      {"preview", Pane::Preview, ContextTab::Branches, false, merge, kIdle,
       {25, 26, 27, 12, 13, 15, 16, 17, 18, 8, 9, 14, 3, 4, 33, 0, 1, 2, 36, 35}},
      {"merge in context", Pane::Context, ContextTab::Tags, true, merge, kIdle,
       {34, 25, 26, 27, 5, 19, 20, 30, 31, 3, 4, 33, 0, 1, 2, 36, 35}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(available_commands(c.pane, c.tab, c.trust, c.allowed, c.sync)), c.commands) << c.what;
  }
}

TEST(PaletteCommands, FooterDuringARealMerge) {
  test::GitRepo repo;
  test::start_conflicting_merge(repo);
  // Staging the resolved file does not end the merge. Git keeps it in progress until a commit or
  // an abort, so the loaded context still reports an operation.
  repo.sh("printf 'resolved\\n' > file && git add file");
  auto context = test::load_ready_context(repo.path());
  ASSERT_TRUE(context && context->operation());
  // A reference reached through context, which therefore has to stay in scope for all the checks
  // below.
  const OperationActions& allowed = context->operation()->actions;

  // The footer puts the operation commands first, unlike the palette, where they follow the pane's
  // own commands.
  EXPECT_EQ(ids(footer_commands(Pane::Context, ContextTab::Remotes, allowed, kIdle)), (Ids{30, 31, 25, 26, 27, 19, 20}));
  EXPECT_EQ(ids(footer_commands(Pane::Context, ContextTab::Stashes, allowed, kIdle)),
            (Ids{30, 31, 24, 27, 5, 21, 23, 19, 20}));
  // Other panes never show the operation commands, and fetch stays off their footers.
  EXPECT_EQ(ids(footer_commands(Pane::Changes, ContextTab::Remotes, allowed, kIdle)),
            (Ids{26, 27, 5, 6, 7, 8, 9, 10, 11}));
  // Only presence is checked here, with the actions loaded from the repository: 30 and 31 are
  // offered, and 32 is not among what this merge allows.
  Ids palette = ids(available_commands(Pane::Context, ContextTab::Branches, false, allowed, kIdle));
  EXPECT_NE(std::find(palette.begin(), palette.end(), 30), palette.end());
  EXPECT_NE(std::find(palette.begin(), palette.end(), 31), palette.end());
  EXPECT_EQ(std::find(palette.begin(), palette.end(), 32), palette.end());
}

TEST(PaletteCommands, TrustIsPendingOnlyForAnUntrustedFileThatCanBeTrusted) {
  // One state goes through each configuration in turn. The two untrusted values differ in their
  // last field alone, so that flag is what turns the answer to true. The context stays
  // default-constructed, which shows that no loaded repository is needed.
  config::ConfigState state;
  const RepositoryContextState none;
  EXPECT_FALSE(trust_pending(state, none));
  state.repository_config = config::RepositoryConfigUntrusted{"/r", "/r/.ovix.toml", false};
  EXPECT_FALSE(trust_pending(state, none));
  state.repository_config = config::RepositoryConfigUntrusted{"/r", "/r/.ovix.toml", true};
  EXPECT_TRUE(trust_pending(state, none));
  state.repository_config = config::RepositoryConfigApplied{"/r", "/r/.ovix.toml"};
  EXPECT_FALSE(trust_pending(state, none));
}

}  // namespace
}  // namespace ovix::app
