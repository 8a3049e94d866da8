// The Context pane's commands on a loaded record of a real repository: create through the name
// prompt, delete behind the confirmation, apply a stash, Enter on each tab, and the read-only
// answers; tables of (setup, lines, effects, fields).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// A bare repository whose main and topic name one commit, tagged v1.
void bare_collections(GitRepo& repo) {
  // A bare repository has no work tree to commit from, so the commit is put together by hand:
  // mktree with empty input writes an empty tree, commit-tree makes a commit of it and update-ref
  // creates main there. The remote's path need not exist, because adding a remote does not contact
  // it.
  repo.sh(
      "c=$(git commit-tree -m init $(git mktree </dev/null)) && git update-ref refs/heads/main $c && "
      "git branch topic main && git tag v1 main && git remote add origin ../nowhere");
}

// main with one commit, topic and the tag v1 at it, the remote origin and one stash.
void collections(GitRepo& repo) {
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch topic && git tag v1 && git remote add origin ../nowhere");
  // A stash needs a commit to build on and a change to a tracked file, which the steps before
  // supply. Pushing it takes the line b out of the file again, so the record loads with a clean
  // work tree and the stash stash@{0}.
  repo.sh("echo b >> a.txt && git stash push -q -m wip");
}

// Leaving out effects or fields does not always skip a check: run compares the effects every time,
// so an empty list demands that the actions give none. Empty fields, mentions, prepare and check
// do nothing.
struct Case {
  const char* what;
  Lines setup = {};  // run first; their effects are not compared
  Lines lines = {};
  // Arguments are not part of these names; a case that cares about a label, a kind or an id looks
  // for it through mentions.
  Lines effects = {};                           // names
  Lines fields = {};                            // `name=value`
  // Each text must occur in at least one effect line, as a part of it. A match may therefore be a
  // prefix, such as a label cut off after "stash@{0} ".
  Lines mentions = {};                          // texts some effect line holds
  // Changes the record directly, and only after the setup, because a busy slot would stop the
  // setup's own Context actions and leave the wrong tab showing.
  std::function<void(app::App&)> prepare = {};  // after the setup
  std::function<void(const app::App&)> check = {};
};

// Each case gets its own repository and harness, so request ids start at 1 every time. The order
// is fixed: build the repository, load it, run the setup, prepare, apply the lines under test,
// then compare. init_args must suit the fixture, since collections needs a work tree.
void run(const Case& c, const std::function<void(GitRepo&)>& fixture = collections,
         const std::string& init_args = "-b main") {
  SCOPED_TRACE(c.what);
  GitRepo repo(init_args);
  fixture(repo);
  AppHarness harness(repo);
  harness.apply(c.setup);
  if (c.prepare) c.prepare(harness.app());
  // Taken separately from the setup's result, which is dropped above, so a case lists only the
  // effects of its own lines.
  const Lines effects = harness.apply(c.lines);
  EXPECT_EQ(effect_names(effects), c.effects);
  for (const auto& text : c.mentions) {
    EXPECT_TRUE(std::ranges::any_of(effects, [&](const auto& line) { return line.find(text) != std::string::npos; }))
        << text << " in " << testing::PrintToString(effects);
  }
  EXPECT_EQ(fields_like(harness, c.fields), c.fields);
  if (c.check) c.check(harness.app());
}

// Fills the sync slot without starting a synchronisation. The id 99 lies far from the ids the
// record hands out from 1, so a test cannot confuse the two.
void running_fetch(app::App& app) {
  app::SyncSlot::Running running;
  running.summary.operation_id = 99;
  running.summary.kind = git::remote::SyncKind::Fetch;
  app.sync = {running};
}

// A default Queued value is enough to make the slot count as taken.
void queued_mutation(app::App& app) { app.mutation = {app::MutationSlot::Queued{}}; }

// Showing a tab and focusing the pane are separate steps, and delete and Pull act on the tab only
// while the pane has the focus. Without a SelectBranch the selected branch is main, the current
// one, which the refusal cases rely on.
const Lines kBranches = {"FocusPane(context)", "Context(branches)"};
// The selection takes the full reference name, while the dialog and the effect labels show the
// short name topic.
const Lines kTopic = {"FocusPane(context)", "SelectBranch(\"refs/heads/topic\")"};
const Lines kTags = {"FocusPane(context)", "Context(tags)"};
const Lines kRemotes = {"FocusPane(context)", "Context(remotes)"};
const Lines kStashes = {"FocusPane(context)", "Context(stashes)"};

// next_request_id shows whether a request was built. A refusal leaves it at 1; deleting topic
// takes id 1 and moves it to 2, although mutation stays idle until Confirm. The first Redraw of
// the confirmed case comes from opening the dialog, and RunMutation follows only after it is
// accepted.
TEST(ContextCommands, DeleteByTab) {
  const Case cases[] = {
      {"the current branch is refused without an id",
       kBranches,
       {"Context(delete)"},
       {"Redraw"},
       {"view.status=\"The current branch cannot be deleted.\"", "view.confirmation=none", "pending_confirmation=none",
        "next_request_id=1"}},
      {"another branch waits behind the confirmation with its short name",
       kTopic,
       {"Context(delete)"},
       {"Redraw"},
       {"view.status=none", "view.confirmation=shown", "pending_confirmation=mutation", "next_request_id=2",
        "mutation=idle"},
       {},
       {},
       [](const app::App& app) {
         // Stops the check when no dialog is open, as the lines below read through the optional.
         ASSERT_TRUE(app.view.confirmation);
         EXPECT_EQ(app.view.confirmation->labels, Lines{"topic"});
         EXPECT_EQ(git::mutation::describe_mutation(app.view.confirmation->subject),
                   "delete branch with compare-and-swap");
       }},
      {"confirming queues the deletion",
       kTopic,
       {"Context(delete)", "Confirm"},
       {"Redraw", "RunMutation", "Redraw"},
       {"view.confirmation=none", "pending_confirmation=none", "mutation=queued"},
       {"labels=[\"topic\"]", "kind=\"delete branch with compare-and-swap\""}},
      {"tags are read-only",
       kTags,
       {"Context(delete)"},
       {"Redraw"},
       {"view.status=\"Tags are read-only in this phase.\"", "view.confirmation=none", "next_request_id=1"}},
      {"remotes are never deleted",
       kRemotes,
       {"Context(delete)"},
       {"Redraw"},
       {"view.status=\"Remote configuration is read-only; ovix never deletes remotes.\"", "next_request_id=1"}},
      {"stashes are never dropped",
       kStashes,
       {"Context(delete)"},
       {"Redraw"},
       {"view.status=\"Stash drop is unavailable: ovix only applies exact stash object IDs and retains the stash.\"",
        "next_request_id=1"}},
      {"a parked discard is replaced by the deletion",
       kTopic,
       {"Context(delete)"},
       {"Redraw"},
       {"pending_confirmation=mutation"},
       {},
       [](app::App& app) {
         // Parks a discard without its dialog, to show that delete overwrites a request already
         // waiting instead of keeping it. Only the kind is set, because the check afterwards reads
         // only the kind.
         git::mutation::MutationRequest discard;
         discard.kind = git::mutation::MutationKind::DiscardTrackedChanges;
         app.pending_confirmation = {app::PendingConfirmation::Mutation{discard}};
       },
       [](const app::App& app) {
         // std::get throws if anything but a mutation is parked, so this also proves which
         // alternative is held.
         const auto& parked = std::get<app::PendingConfirmation::Mutation>(app.pending_confirmation.value).request;
         EXPECT_EQ(parked.kind, git::mutation::MutationKind::DeleteBranch);
       }},
      {"outside the Context pane nothing happens",
       {"SelectBranch(\"refs/heads/topic\")", "FocusPane(changes)"},
       {"Context(delete)"},
       {},
       {"view.confirmation=none", "next_request_id=1"}},
  };
  for (const auto& c : cases) run(c);
}

// All four tabs stay silent here. Tags and Remotes do not even give the read-only texts they show
// in DeleteByTab, so the lack of a work tree is decided before the answer of the tab.
TEST(ContextCommands, NothingIsPlannedInABareRepository) {
  for (const char* tab : {"branches", "tags", "remotes", "stashes"}) {
    // Both lines run in one case, and the empty effects list means that neither may even redraw.
    const Case c{tab,
                 {"FocusPane(context)", std::string("Context(") + tab + ")"},
                 {"Context(delete)", "Context(apply)"},
                 {},
                 {"view.status=none", "view.confirmation=none", "next_request_id=1"}};
    run(c, bare_collections, "--bare -b main");
  }
}

// Create only opens a prompt or sets a status; a request id is taken later, at Enter. In the last
// case three actions give two Redraws, and the text still reads x, so the second create neither
// reopened nor emptied the prompt.
TEST(ContextCommands, CreateByTab) {
  const Case cases[] = {
      {"Branches opens an empty branch prompt",
       kBranches,
       {"Context(create)"},
       {"Redraw"},
       {"view.name_prompt=\"\"", "view.status=none"},
       {},
       {},
       [](const app::App& app) { EXPECT_EQ(app.view.name_prompt->kind, app::NamePromptKind::BranchName); }},
      {"Stashes opens an empty stash prompt",
       kStashes,
       {"Context(create)"},
       {"Redraw"},
       {"view.name_prompt=\"\""},
       {},
       {},
       [](const app::App& app) { EXPECT_EQ(app.view.name_prompt->kind, app::NamePromptKind::StashMessage); }},
      {"Tags are read-only",
       kTags,
       {"Context(create)"},
       {"Redraw"},
       {"view.name_prompt=none", "view.status=\"Tags are read-only in this phase.\""}},
      {"Remotes point to the synchronisation keys",
       kRemotes,
       {"Context(create)"},
       {"Redraw"},
       {"view.name_prompt=none", "view.status=\"Remote configuration is read-only; use f/p/P to synchronize.\""}},
      {"a second create while the prompt is open does nothing",
       kBranches,
       {"Context(create)", "TextInput('x')", "Context(create)"},
       {"Redraw", "Redraw"},
       {"view.name_prompt=\"x\""}},
  };
  for (const auto& c : cases) run(c);
}

// The setup opens the prompt, and its Redraw is not part of the comparison, so the listed effects
// come from the keys alone. Input that is refused gives no effect, while an accepted key gives one
// Redraw.
TEST(ContextCommands, PromptEditing) {
  const Lines branch_prompt = {"FocusPane(context)", "Context(branches)", "Context(create)"};
  // The prompt must still be open, or a missing error would prove nothing: closing it would remove
  // the error as well.
  const auto no_error = [](const app::App& app) {
    ASSERT_TRUE(app.view.name_prompt);
    EXPECT_EQ(app.view.name_prompt->error, std::nullopt);
  };
  // The last Unicode code point is 0x10FFFF, so 0x110003 is beyond the range. Blank means made of
  // spaces only: three spaces are refused, but " fe" is queued with its leading space. Enter while
  // a slot is busy adds neither an effect nor a status, so the one Redraw in those cases comes
  // from typing x, and the text remains for another try.
  const Case cases[] = {
      {"a tab is a control character", branch_prompt, {"TextInput(0x9)"}, {}, {"view.name_prompt=\"\""}},
      {"so is U+0085", branch_prompt, {"TextInput('a')", "TextInput(0x85)"}, {"Redraw"}, {"view.name_prompt=\"a\""}},
      {"DEL is one too", branch_prompt, {"TextInput(0x7f)"}, {}, {"view.name_prompt=\"\""}},
      // Neither is a character: appending either would leave text that is not UTF-8.
      {"a code past the three input codes", branch_prompt, {"TextInput(0x110003)"}, {}, {"view.name_prompt=\"\""}},
      {"a surrogate", branch_prompt, {"TextInput(0xd800)"}, {}, {"view.name_prompt=\"\""}},
      {"é adds two bytes",
       branch_prompt,
       {"TextInput('é')"},
       {"Redraw"},
       {"view.name_prompt=\"é\""},
       {},
       {},
       [](const app::App& app) { EXPECT_EQ(app.view.name_prompt->text.size(), 2U); }},
      {"one Backspace removes both bytes of é",
       branch_prompt,
       {"TextInput('x')", "TextInput('é')", "TextInput(backspace)"},
       {"Redraw", "Redraw", "Redraw"},
       {"view.name_prompt=\"x\""}},
      {"Backspace on an empty text still redraws",
       branch_prompt,
       {"TextInput(backspace)"},
       {"Redraw"},
       {"view.name_prompt=\"\""}},
      {"cancel closes the prompt",
       branch_prompt,
       {"TextInput('x')", "TextInput(escape)"},
       {"Redraw", "Redraw"},
       {"view.name_prompt=none", "mutation=idle"}},
      {"a blank name keeps the prompt with the error inside it",
       branch_prompt,
       {"TextInput(' ')", "TextInput(' ')", "TextInput(' ')", "TextInput(enter)"},
       {"Redraw", "Redraw", "Redraw", "Redraw"},
       {"view.name_prompt=\"   \"", "view.status=none", "mutation=idle"},
       {},
       {},
       [](const app::App& app) {
         // The error is kept in the prompt and not in view.status, so it disappears with the
         // prompt and the next edit clears it.
         ASSERT_TRUE(app.view.name_prompt);
         EXPECT_EQ(app.view.name_prompt->error, "branch name is empty or contains a NUL byte");
       }},
      {"the next character clears the error",
       branch_prompt,
       {"TextInput(' ')", "TextInput(enter)", "TextInput('x')"},
       {"Redraw", "Redraw", "Redraw"},
       {"view.name_prompt=\" x\""},
       {},
       {},
       no_error},
      {"Backspace clears it too",
       branch_prompt,
       {"TextInput(' ')", "TextInput(enter)", "TextInput(backspace)"},
       {"Redraw", "Redraw", "Redraw"},
       {"view.name_prompt=\"\""},
       {},
       {},
       no_error},
      {"a name is queued exactly as typed and the prompt closes",
       branch_prompt,
       {"TextInput(' ')", "TextInput('f')", "TextInput('e')", "TextInput(enter)"},
       {"Redraw", "Redraw", "Redraw", "RunMutation", "Redraw"},
       {"view.name_prompt=none", "mutation=queued", "next_request_id=2"},
       {"labels=[\" fe\"]", "kind=\"create branch\"", "id=1"}},
      {"an empty stash message is labelled for the working tree and index",
       {"FocusPane(context)", "Context(stashes)", "Context(create)"},
       {"TextInput(enter)"},
       {"RunMutation", "Redraw"},
       {"view.name_prompt=none", "mutation=queued"},
       {"labels=[\"working tree and index\"]", "kind=\"create stash\""}},
      {"Enter while a fetch runs keeps the text and takes no id",
       branch_prompt,
       {"TextInput('x')", "TextInput(enter)"},
       {"Redraw"},
       {"view.name_prompt=\"x\"", "view.status=none", "next_request_id=1"},
       {},
       running_fetch},
      {"Enter while a mutation is queued keeps the text",
       branch_prompt,
       {"TextInput('x')", "TextInput(enter)"},
       {"Redraw"},
       {"view.name_prompt=\"x\"", "next_request_id=1"},
       {},
       queued_mutation},
      {"a closed prompt takes no input",
       kBranches,
       {"TextInput('x')", "TextInput(enter)"},
       {},
       {"view.name_prompt=none", "next_request_id=1"}},
  };
  for (const auto& c : cases) run(c);
}

// Shows that the two steps have different conditions: typing is accepted without a work tree, but
// Enter takes no id, queues nothing and leaves the text in place.
TEST(ContextCommands, PromptEnterNeedsAWorktree) {
  // The prompt opens in a bare repository (create looks at no context); its Enter does nothing.
  const Case c{"bare",
               {"FocusPane(context)", "Context(branches)", "Context(create)", "TextInput('x')"},
               {"TextInput(enter)"},
               {},
               {"view.name_prompt=\"x\"", "next_request_id=1", "mutation=idle"}};
  run(c, bare_collections, "--bare -b main");
}

// What Enter does depends on the tab: Branches switches, Tags and Stashes move the focus to the
// Preview and prepare a diff, and Remotes fetches. The two slots exclude each other, so a running
// fetch blocks the switch and a queued mutation blocks the fetch. In the last case the branch
// leaves the list after it was selected, so the selection names nothing and Enter gives no effect.
TEST(ContextCommands, EnterOnEachTab) {
  const Case cases[] = {
      {"the current branch says so",
       kBranches,
       {"Activate"},
       {"Redraw"},
       {"view.status=\"Already on branch main.\"", "mutation=idle", "next_request_id=1"}},
      {"another branch is switched to exactly, without a confirmation",
       kTopic,
       {"Activate"},
       {"RunMutation", "Redraw"},
       {"view.confirmation=none", "mutation=queued", "next_request_id=2"},
       {"labels=[\"topic\"]", "kind=\"switch branch exactly\""}},
      {"a busy slot refuses the switch through the guard",
       kTopic,
       {"Activate"},
       {"Redraw"},
       {"view.status=\"A repository mutation is already queued or running.\""},
       {},
       running_fetch},
      {"a tag opens in the Preview",
       kTags,
       {"Activate"},
       {"Redraw", "PrepareDiff"},
       {"view.focused_pane=preview", "view.preview_pane.source=context", "view.status=none"}},
      {"a stash opens in the Preview",
       kStashes,
       {"Activate"},
       {"Redraw", "PrepareDiff"},
       {"view.focused_pane=preview", "view.preview_pane.source=context"}},
      {"the selected remote is fetched",
       kRemotes,
       {"Activate"},
       {"StartSync", "Redraw"},
       {"sync=queued", "next_request_id=2"},
       {"remote=\"origin\""}},
      {"a remote is not fetched while a mutation runs",
       kRemotes,
       {"Activate"},
       {"Redraw"},
       {"sync=idle", "next_request_id=1"},
       {},
       queued_mutation},
      {"nor while its discovery runs",
       kRemotes,
       {"Activate"},
       {"Redraw"},
       {"sync=idle", "view.status=\"Remote discovery is still running.\""},
       {},
       [](app::App& app) { app.view.context_pane.remotes_loading = true; }},
      {"a branch that is no longer listed does nothing",
       kTopic,
       {"Activate"},
       {},
       {"mutation=idle"},
       {},
       [](app::App& app) { std::erase_if(app.branches.edit(), [](const auto& b) { return b.name == "topic"; }); }},
  };
  for (const auto& c : cases) run(c);
}

TEST(ContextCommands, EnterOnATagRequestsItsCommit) {
  GitRepo repo("-b main");
  collections(repo);
  // The suffix ^{commit} follows a tag to the commit it names, so the id is right even for a tag
  // that has its own object.
  const std::string tagged = repo.git("rev-parse v1^{commit}");
  // Moves main one commit past v1. Without it the tag and HEAD would name the same commit, and a
  // Preview that wrongly asked for HEAD would still pass.
  repo.commit_file("b.txt", "b\n", "second");
  AppHarness harness(repo);
  harness.apply(kTags);
  const Lines effects = harness.apply({"Activate"});
  // ASSERT and not EXPECT, because the next line reads the second effect and needs it to exist.
  ASSERT_EQ(effect_names(effects), (Lines{"Redraw", "PrepareDiff"}));
  // The captured git output ends in a line end, which the effect text does not contain at that
  // place, so the last character is cut off before the search.
  EXPECT_NE(effects[1].find(tagged.substr(0, tagged.size() - 1)), std::string::npos) << effects[1];
}

// Pull has two meanings: with the Stashes tab shown and the Context pane focused it applies the
// selected stash, and otherwise it is a real pull. The fixture adds origin but no upstream for
// main, so the real pull ends in a status text and queues nothing.
TEST(ContextCommands, ApplyAndPull) {
  // Mentions match parts of a line, so "apply stash by object ID" would also be found in the
  // longer text with "(retain stash)"; the Pull case checks the full form. The last case empties
  // the stash list after the setup and shows that apply and Pull both do nothing then.
  const Case cases[] = {
      {"apply on Branches does nothing", kBranches, {"Context(apply)"}, {}, {"mutation=idle", "next_request_id=1"}},
      {"apply on Stashes queues without a confirmation",
       kStashes,
       {"Context(apply)"},
       {"RunMutation", "Redraw"},
       {"view.confirmation=none", "mutation=queued", "next_request_id=2"},
       {"kind=\"apply stash by object ID\"", "labels=[\"stash@{0} "}},
      {"Pull on a focused Stashes tab keeps the stash",
       kStashes,
       {"Pull"},
       {"RunMutation", "Redraw"},
       {"mutation=queued", "sync=idle"},
       {"kind=\"apply stash by object ID (retain stash)\""}},
      {"Pull there while a fetch runs is refused by the guard",
       kStashes,
       {"Pull"},
       {"Redraw"},
       {"view.status=\"A repository mutation is already queued or running.\"", "mutation=idle"},
       {},
       running_fetch},
      {"Pull with the Stashes tab shown but another pane focused is a pull",
       {"Context(stashes)", "FocusPane(changes)"},
       {"Pull"},
       {"Redraw"},
       {"view.status=\"Pull requires a configured upstream; ovix will not guess a remote or branch.\"",
        "mutation=idle"}},
      {"a stash that is no longer listed is not applied",
       kStashes,
       {"Context(apply)", "Pull"},
       {},
       {"mutation=idle"},
       {},
       [](app::App& app) { app.stashes = {}; }},
  };
  for (const auto& c : cases) run(c);
}

// A refusal here is silent, unlike Enter on a branch with a busy slot, which sets a status. The
// tab has to stay on Stashes because two of the actions, Context(tags) and Context(next), would
// otherwise change it.
TEST(ContextCommands, OpenOverlaysAndBusySlotsStopEveryContextAction) {
  // All five run one after another in each case, so a single one that gets through shows up as an
  // unexpected effect or a changed field.
  const Lines actions = {"Context(create)", "Context(delete)", "Context(apply)", "Context(tags)", "Context(next)"};
  // Amend opens the confirmation dialog, and Confirm then replaces it with the composer, so the
  // first two cases differ by that one step. The busy slots are filled after the setup, since they
  // would have stopped Context(stashes) too.
  const Case cases[] = {
      {"the confirmation dialog",
       {"FocusPane(context)", "Context(stashes)", "Amend"},
       actions,
       {},
       {"view.name_prompt=none", "view.context_pane.tab=stashes", "mutation=idle", "next_request_id=1"}},
      {"the composer",
       {"FocusPane(context)", "Context(stashes)", "Amend", "Confirm"},
       actions,
       {},
       {"view.name_prompt=none", "view.context_pane.tab=stashes", "mutation=idle", "next_request_id=1"},
       {},
       {},
       [](const app::App& app) { EXPECT_TRUE(app.view.composer); }},
      {"the name prompt",
       {"FocusPane(context)", "Context(stashes)", "Context(create)"},
       actions,
       {},
       {"view.name_prompt=\"\"", "view.context_pane.tab=stashes", "mutation=idle", "next_request_id=1"}},
      {"a queued mutation",
       kStashes,
       actions,
       {},
       {"view.context_pane.tab=stashes", "view.status=none"},
       {},
       queued_mutation},
      {"a running fetch",
       kStashes,
       actions,
       {},
       {"view.context_pane.tab=stashes", "view.status=none"},
       {},
       running_fetch},
  };
  for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace ovix::test
