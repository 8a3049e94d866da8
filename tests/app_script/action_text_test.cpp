/*
 * Checks that describe writes an Action as one line of text and that parse_action turns that line
 * back into an equal Action or into a worded error. One table of actions with their expected lines
 * feeds both directions and is also used to prove that no user action is left out. The stash list
 * goes into both calls, because an action carries a stash key while the text shows only the
 * selector of the matching entry. Further tests cover byte escapes, looser spellings, refusals,
 * and background results, which are printed as summaries. The last test covers how actions compare
 * and what names their tags have.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/action.hpp"
#include "app_script/action_text.hpp"

namespace ovix::app {
namespace {

using A = Action;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// The selector is stored on the entry, outside the key, so an action holding only the key cannot
// be written as stash@{n} without looking the entry up in the list. The ordinal is part of the key
// and defaults to 0, which is why the second list entry passes 1.
git::stash::StashEntry stash_entry(std::string selector, std::string id, std::size_t ordinal = 0) {
  git::stash::StashEntry entry;
  // The id fills the first two key fields, so it is copied twice and not moved.
  entry.key = {id, id, "p1 p2", "2026-01-02T03:04:05+00:00", "WIP on main: x", ordinal};
  entry.selector = std::move(selector);
  return entry;
}

// Built once on first use and returned by reference, so the keys placed in the case table and the
// list given to describe and parse_action come from the same entries.
const std::vector<git::stash::StashEntry>& stashes() {
  static const std::vector<git::stash::StashEntry> list = {stash_entry("stash@{0}", "aaaa"),
                                                           stash_entry("stash@{1}", "bbbb", 1)};
  // With this list the key made from "bbbb" is written as stash@{1}, and reading stash@{1} gives
  // that key back.
  return list;
}

// A key no list entry holds: written whole.
git::stash::StashKey loose_key() { return {"rev\"1", "id1", "", "date", "sub\nject", 7}; }

// The text is both the output expected from describe and the input given to parse_action, so a row
// has to use the spelling that describe itself writes.
struct Case {
  Action action;
  std::string text;
};

// Representative values of every user action and of the preference-save result, with the line
// `describe` writes for each.
std::vector<Case> cases() {
  // Many rows sit on a boundary of the format. A key outside the list is spelled out as key(...)
  // with its six fields. A character stands in quotes when printable, but the single quote, the
  // backslash, control 0x85 and surrogate 0xd800 are written as hex. Composer drops trailing zero
  // arguments: submit with 0, 0 is just Composer(submit), while insert-char keeps its middle 0
  // because a character follows. An unset Hover is the bare word none, and the string "none" is
  // quoted, so the two stay distinct. Tab 2 has a name, while tab 7 falls back to its number.
  return {
      {{A::Digit{0}}, "Digit(0)"},
      {{A::Digit{9}}, "Digit(9)"},
      {{A::Motion{MotionKind::PageDown}}, "Motion(page-down)"},
      {{A::Motion{MotionKind::ScreenMiddle}}, "Motion(screen-middle)"},
      {{A::GotoPrefix{}}, "GotoPrefix"},
      {{A::PreviousRouteChord{}}, "PreviousRouteChord"},
      {{A::CycleRoute{Step::Previous}}, "CycleRoute(previous)"},
      {{A::FocusPane{Pane::Context}}, "FocusPane(context)"},
      {{A::NavigatePane{Direction::Down}}, "NavigatePane(down)"},
      {{A::CollapseOrExpand{Direction::Right}}, "CollapseOrExpand(right)"},
      {{A::ResizePane{Direction::Up}}, "ResizePane(up)"},
      {{A::StepDivider{Direction::Left}}, "StepDivider(left)"},
      {{A::DragDivider{65535}}, "DragDivider(65535)"},
      {{A::SelectChange{SelectionMode::Range, TreeRow{RowKind::File, "a/b"}}}, R"(SelectChange(range, file, "a/b"))"},
      {{A::SelectChange{SelectionMode::Toggle, TreeRow{RowKind::Folder, "dir with space"}}},
       R"(SelectChange(toggle, folder, "dir with space"))"},
      {{A::SelectHunk{SelectionMode::Single, 18446744073709551615u}}, "SelectHunk(single, 18446744073709551615)"},
      {{A::SelectCommit{true, "0123abc"}}, R"(SelectCommit(extend, "0123abc"))"},
      {{A::SelectCommit{false, "0123abc"}}, R"(SelectCommit(single, "0123abc"))"},
      {{A::SelectCommitFile{TreeRow{RowKind::File, "src/x.cpp"}, 1, "c0ffee"}},
       R"(SelectCommitFile(file, "src/x.cpp", 1, "c0ffee"))"},
      {{A::ToggleCommitFiles{"c0ffee"}}, R"(ToggleCommitFiles("c0ffee"))"},
      {{A::SelectBranch{"feature/x"}}, R"(SelectBranch("feature/x"))"},
      {{A::SelectTag{"v1.0"}}, R"(SelectTag("v1.0"))"},
      {{A::SelectStash{stashes()[0].key}}, "SelectStash(stash@{0})"},
      {{A::SelectStash{loose_key()}}, R"(SelectStash(key("rev\"1", "id1", "", "date", "sub\nject", 7)))"},
      {{A::SelectStashFile{TreeRow{RowKind::Folder, "src"}, 0, stashes()[1].key}},
       R"(SelectStashFile(folder, "src", 0, stash@{1}))"},
      {{A::ToggleStashFiles{stashes()[1].key}}, "ToggleStashFiles(stash@{1})"},
      {{A::SelectRemote{"origin"}}, R"(SelectRemote("origin"))"},
      {{A::ChooseRemote{"upstream"}}, R"(ChooseRemote("upstream"))"},
      {{A::ChoosePushDestination{"origin", "refs/heads/main"}},
       R"(ChoosePushDestination("origin", "refs/heads/main"))"},
      {{A::ToggleVisual{}}, "ToggleVisual"},
      {{A::ToggleSelectionItem{}}, "ToggleSelectionItem"},
      {{A::Stage{}}, "Stage"},
      {{A::Discard{}}, "Discard"},
      {{A::Commit{}}, "Commit"},
      {{A::Amend{}}, "Amend"},
      {{A::Fetch{}}, "Fetch"},
      {{A::Pull{}}, "Pull"},
      {{A::Push{}}, "Push"},
      {{A::ForceWithLease{}}, "ForceWithLease"},
      {{A::InteractiveCredentials{}}, "InteractiveCredentials"},
      {{A::Operation{git::repository::OperationAction::Skip}}, "Operation(skip)"},
      {{A::Context{ContextCommand::ShowStashes}}, "Context(stashes)"},
      {{A::Context{ContextCommand::Apply}}, "Context(apply)"},
      {{A::TextInput{'x'}}, "TextInput('x')"},
      {{A::TextInput{kInputBackspace}}, "TextInput(backspace)"},
      {{A::TextInput{kInputEnter}}, "TextInput(enter)"},
      {{A::TextInput{kInputEscape}}, "TextInput(escape)"},
      {{A::TextInput{0x110003}}, "TextInput(0x110003)"},
      {{A::Composer{{composer::ComposerOperation::Submit, 0, 0}}}, "Composer(submit)"},
      {{A::Composer{{composer::ComposerOperation::Move, 8, 0}}}, "Composer(move, next-word)"},
      {{A::Composer{{composer::ComposerOperation::EnterInsert, 3, 0}}}, "Composer(enter-insert, line-end)"},
      {{A::Composer{{composer::ComposerOperation::InsertChar, 0, 0xe9}}}, "Composer(insert-char, 0, 'é')"},
      {{A::Composer{{composer::ComposerOperation::InsertChar, 0, '\''}}}, "Composer(insert-char, 0, 0x27)"},
      {{A::Confirm{}}, "Confirm"},
      {{A::Activate{}}, "Activate"},
      {{A::OpenDiffTarget{}}, "OpenDiffTarget"},
      {{A::ToggleDiffLayout{}}, "ToggleDiffLayout"},
      {{A::ToggleWholeFile{}}, "ToggleWholeFile"},
      {{A::ToggleWhitespace{}}, "ToggleWhitespace"},
      {{A::ToggleWordWrap{}}, "ToggleWordWrap"},
      {{A::Hunk{Step::Next}}, "Hunk(next)"},
      {{A::Refresh{}}, "Refresh"},
      {{A::SearchOpen{}}, "SearchOpen"},
      {{A::SearchChar{'a'}}, "SearchChar('a')"},
      {{A::SearchChar{0x85}}, "SearchChar(0x85)"},
      {{A::SearchChar{0xa0}}, "SearchChar('\u00a0')"},
      {{A::SearchChar{'\\'}}, "SearchChar(0x5c)"},
      {{A::SearchChar{0xd800}}, "SearchChar(0xd800)"},
      {{A::SearchBackspace{}}, "SearchBackspace"},
      {{A::SearchSubmit{}}, "SearchSubmit"},
      {{A::SearchStep{Step::Previous}}, "SearchStep(previous)"},
      {{A::TogglePalette{}}, "TogglePalette"},
      {{A::OpenPaneCommands{2, Pane::Context}}, "OpenPaneCommands(remotes, context)"},
      {{A::OpenPaneCommands{kNoContextTab, Pane::Changes}}, "OpenPaneCommands(none, changes)"},
      {{A::OpenPaneCommands{7, Pane::History}}, "OpenPaneCommands(7, history)"},
      {{A::RunCommand{36}}, "RunCommand(36)"},
      {{A::Hover{std::nullopt}}, "Hover(none)"},
      {{A::Hover{std::string("none")}}, R"(Hover("none"))"},
      {{A::Trust{}}, "Trust"},
      {{A::CopyIdentity{}}, "CopyIdentity"},
      {{A::SetStatus{"tab\there \"q\" back\\slash"}}, R"(SetStatus("tab\there \"q\" back\\slash"))"},
      {{A::SetStatus{""}}, R"(SetStatus(""))"},
      {{A::Escape{}}, "Escape"},
      {{A::Quit{}}, "Quit"},
      {{A::Suspend{}}, "Suspend"},
      {{A::Resize{80, 24}}, "Resize(80, 24)"},
      {{A::Wheel{Pane::History, ScrollAxis::Vertical, -3}}, "Wheel(history, vertical, -3)"},
      {{A::Wheel{Pane::Preview, ScrollAxis::Horizontal, -32768}}, "Wheel(preview, horizontal, -32768)"},
      {{A::ScrollTo{Pane::Preview, ScrollAxis::Horizontal, 10}}, "ScrollTo(preview, horizontal, 10)"},
      {{A::Tick{}}, "Tick"},
      {{A::PreviewPreferencesSaved{}}, "PreviewPreferencesSaved"},
      {{A::PreviewPreferencesSaved{std::string("disk full")}}, R"(PreviewPreferencesSaved("disk full"))"},
  };
}

// Writing and reading are checked on the same row, so a change to one direction alone makes this
// test fail. A new user action needs a row in cases() before the coverage loop at the end passes.
TEST(ActionText, EveryUserActionIsWrittenAsShownAndReadBack) {
  // Collects the tag of each row's action; duplicates are expected, since several rows can share
  // one action type.
  std::set<std::uint8_t> tags;
  for (const auto& c : cases()) {
    tags.insert(c.action.tag());
    // The list must be the same one used for reading below, otherwise a selector such as stash@{0}
    // could name another key or none.
    EXPECT_EQ(describe(c.action, stashes()), c.text);
    const auto back = parse_action(c.text, stashes());
    // This has to stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(back.has_value()) << c.text << ": " << back.error();
    EXPECT_EQ(*back, c.action) << c.text;
  }
  // The table reaches every tag that can be read back.
  for (std::uint8_t tag = 0; tag <= Action::kLastUserTag; ++tag) EXPECT_TRUE(tags.contains(tag)) << int(tag);
  // The preference-save result is not a user action, so it is checked by its own tag and does not
  // depend on the upper bound of the loop.
  EXPECT_TRUE(tags.contains(tag_of<Action::PreviewPreferencesSaved>));
}

// A line must hold arbitrary bytes without breaking and without losing one of them, so what cannot
// be shown plainly is escaped and the parser undoes the escapes exactly.
TEST(ActionText, TextsKeepEveryByteOnOneLine) {
  // Mixes a line feed, a terminal colour sequence, DEL, the UTF-8 forms of U+0085 and U+2028, a
  // lone 0xff, a control byte, both characters that need a backslash, and a printable é.
  const std::string nasty = std::string("a\nb\x1b[31m\x7f\xc2\x85\xe2\x80\xa8\xff\x01\"\\") + "\u00e9";
  const Action action{A::SelectBranch{nasty}};
  // No stash list is given here: a branch name does not need one, and both functions can be called
  // without it.
  const std::string text = describe(action);
  // Escaping goes by whether the decoded character is printable, not only by whether the bytes are
  // valid UTF-8. U+2028 is valid but separates lines, so its three bytes become \xe2\x80\xa8,
  // while é stays as it is. The invalid byte 0xff becomes \xff.
  EXPECT_EQ(text, R"(SelectBranch("a\nb\x1b[31m\x7f\xc2\x85\xe2\x80\xa8\xff\x01\"\\é"))");
  const auto back = parse_action(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, action);

  // A path that is not UTF-8 and holds a NUL-free control survives as bytes.
  const Action path{A::SelectChange{SelectionMode::Single, TreeRow{RowKind::File, "bad\xfe/\tname"}}};
  // The byte 0xfe cannot occur in UTF-8, so it is written as \xfe, and the tab uses its short
  // escape. The slash and the letters around them are untouched.
  EXPECT_EQ(describe(path), R"(SelectChange(single, file, "bad\xfe/\tname"))");
  EXPECT_EQ(parse_action(describe(path)).value(), path);
}

// The parser accepts more spellings than describe writes. These rows are therefore only read,
// never compared with the output of describe.
TEST(ActionText, ReadsLenientSpellingsOfTheSameValue) {
  // Spaces around a name or an argument are skipped, and empty parentheses equal none. Enumerators
  // may be given by number: Motion(3) is Right. Special values may also be numeric, so 0x110001 is
  // the enter key and 255 means no context tab. A one-character text in double quotes serves as a
  // character, and \x41\x62 decodes to "Ab".
  struct Lenient {
    std::string text;
    Action action;
  } rows[] = {
      {"  Motion( up )  ", {A::Motion{MotionKind::Up}}},
      {"Motion(3)", {A::Motion{MotionKind::Right}}},
      {"Refresh()", {A::Refresh{}}},
      {"SearchChar(\"x\")", {A::SearchChar{'x'}}},
      {"TextInput(0x110001)", {A::TextInput{kInputEnter}}},
      {"Composer(insert-char, 0, 0x61)", {A::Composer{{composer::ComposerOperation::InsertChar, 0, 'a'}}}},
      {"OpenPaneCommands(255, preview)", {A::OpenPaneCommands{kNoContextTab, Pane::Preview}}},
      {"SelectChange(single, file, \"\\x41\\x62\")", {A::SelectChange{SelectionMode::Single, {RowKind::File, "Ab"}}}},
  };
  for (const auto& row : rows) {
    const auto parsed = parse_action(row.text, stashes());
    ASSERT_TRUE(parsed.has_value()) << row.text << ": " << parsed.error();
    // Comparing the actions shows that the looser spelling leaves no trace in the value.
    EXPECT_EQ(*parsed, row.action) << row.text;
  }
}

// Error texts are compared in full, so changing the wording in the parser means changing it here
// too. A known background result such as RepositoryLoaded gets its own message, different from the
// one for an unknown name.
TEST(ActionText, RefusesMalformedLinesWithTheReason) {
  // Columns count from 1 and point at the first character that does not fit: in "Quit extra" the e
  // is the sixth character, hence column 6. Input that simply stops is reported as "at end of
  // line", which is why "Tick(" and the empty line give the same text. Problems with a single
  // value name the argument's position instead, as with Digit(256), which parses as a number but
  // is out of range.
  struct Bad {
    std::string text;
    std::string error;
  } rows[] = {
      {"", "expected a value at end of line"},
      {"Jump", "unknown action Jump"},
      {"Digit", "Digit needs its arguments in parentheses"},
      {"Digit()", "Digit takes 1 argument, not 0"},
      {"Digit(1, 2)", "Digit takes 1 argument, not 2"},
      {"Digit(256)", "argument 1 of Digit: expected a number in range"},
      {"Resize(80)", "Resize takes 2 arguments, not 1"},
      {"Motion(sideways)", "argument 1 of Motion: expected a motion"},
      {"Wheel(history, vertical, 40000)", "argument 3 of Wheel: expected a number in range"},
      {"Stage(1)", "Stage takes no arguments"},
      {"Quit extra", "expected end of line at column 6"},
      {"SetStatus(\"open", "expected a closing '\"' at end of line"},
      {"SetStatus(\"bad \\q\")", "expected an escape \\\", \\\\, \\t, \\n or \\xNN at column 16"},
      {"SetStatus(plain)", "argument 1 of SetStatus: expected a quoted text"},
      {"SearchChar('ab')", "expected a closing \"'\" at column 14"},
      {"SearchChar(0X41)", "argument 1 of SearchChar: expected a character ('c' or 0xHEX)"},
      {"SelectStash(stash@{5})", "argument 1 of SelectStash: no stash stash@{5} in the stash list"},
      {"SelectStash(key(\"a\"))", "key takes 6 arguments, not 1"},
      {"Composer(submit, 1, 2, 3)", "Composer takes 1 to 3 arguments, not 4"},
      {"Tick(", "expected a value at end of line"},
      {"Resize(80 24)", "expected ',' or ')' at column 11"},
      {"RepositoryLoaded(\"/x\")", "RepositoryLoaded is a background result and cannot be read"},
      {"\"Digit\"", "expected an action name"},
  };
  for (const auto& row : rows) {
    const auto parsed = parse_action(row.text, stashes());
    // Stops the test if a line is accepted, since calling error() below requires a failed result.
    ASSERT_FALSE(parsed.has_value()) << row.text;
    EXPECT_EQ(parsed.error(), row.error) << row.text;
  }
}

// Background results are only printed, not read back. The summary keeps identifying fields such as
// path, generation and id, and reduces bulky payloads to counts.
TEST(ActionText, ResultsPrintOneLineSummaries) {
  // The message has two lines on purpose: the summary must escape the break as \n to stay on one
  // line.
  git::LoadFailure failure{"git failed:\nboom", std::nullopt, git::LoadFailureKind::Command};
  git::history::HistoryPage page;
  // Two default commits are enough, since the summary prints their number and none of their
  // contents.
  page.commits.resize(2);
  page.offset = 100;
  page.has_more = true;
  git::RefLists refs;
  refs.branches.resize(3);
  // The worktree path given here does not show up in the summary, which has only the id and the
  // stage in words.
  git::mutation::MutationTaskEvent stage{git::mutation::MutationTaskEvent::Progress{
      "/wt", 4, git::mutation::MutationStage::ApplyingMutation}};
  // Only the fields the summary reads are set. The nested failure kind is printed with its reason
  // inside, as RejectedPush(NonFastForward).
  git::remote::SyncOutcome rejected;
  rejected.request.operation_id = 5;
  rejected.request.kind = git::remote::SyncKind::Push;
  rejected.failure_kind = {git::GitFailureKind::RejectedPush{{git::PushRejection::NonFastForward{}}}};
  rejected.message = "rejected";
  // The paired rows show that a failure takes the place of the payload while the other fields keep
  // their place: PathIdentityRead has entries=2 on success and failure="..." otherwise, both
  // followed by id=6.
  struct Summary {
    Action action;
    std::string text;
  } rows[] = {
      {{A::RepositoryLoaded{"/wt", model::RepositoryLoad{model::RepositoryLoad::NotRepository{}}, 3}},
       R"(RepositoryLoaded(path="/wt", not-repository, id=3))"},
      {{A::RepositoryLoaded{"/wt", std::unexpected(failure), 3}},
       R"(RepositoryLoaded(path="/wt", failure="git failed:\nboom", id=3))"},
      {{A::HistoryPageLoaded{"/wt", page, model::DiscoveryGeneration{2}, 7}},
       R"(HistoryPageLoaded(path="/wt", commits=2, offset=100, more=true, generation=2, id=7))"},
      {{A::RefsLoaded{RefsHalf::BranchesAndTags, A::RefsLoaded::Lists{refs}, "/wt", model::DiscoveryGeneration{2}, 8}},
       R"(RefsLoaded(branches-and-tags, branches=3, tags=0, path="/wt", generation=2, id=8))"},
      {{A::DiffPrepared{"/wt", std::unexpected(DiffFailure{"cancelled", {git::GitFailureKind::Cancelled{}}}), model::DiscoveryGeneration{2}, 9}},
       R"(DiffPrepared(path="/wt", failure="cancelled", kind=Cancelled, generation=2, id=9))"},
      {{A::MutationFinished{stage}}, R"(MutationFinished(stage, id=4, stage="applying mutation"))"},
      {{A::SyncFinished{SyncTaskEvent{SyncTaskEvent::Finished{rejected}}}},
       R"(SyncFinished(failed, id=5, kind=push, failure=RejectedPush(NonFastForward), message="rejected"))"},
      {{A::ConfigLoaded{"/wt", 3, {}}}, R"(ConfigLoaded(path="/wt", id=3, diagnostics=0))"},
      {{A::PathIdentityRead{"/wt", git::identity::IndexIdentity{"\1", "", {{"a", {}, {}}, {"b", {}, {}}}}, 6}},
       R"(PathIdentityRead(path="/wt", entries=2, id=6))"},
      {{A::PathIdentityRead{"/wt", std::unexpected(failure), 6}},
       R"(PathIdentityRead(path="/wt", failure="git failed:\nboom", id=6))"},
  };
  for (const auto& row : rows) EXPECT_EQ(describe(row.action), row.text);
}

// Two loads with a ready repository are equal when they share one context object. Both contexts
// here are default constructed, so the inequality below comes from their being separate objects
// and not from different contents.
TEST(Action, ReadyResultsCompareByTheSharedContext) {
  auto context = std::make_shared<const model::RepositoryContext>();
  // Takes the pointer by value, so the caller's context stays alive and can be passed again for
  // the second operand.
  auto ready = [&](std::shared_ptr<const model::RepositoryContext> c) {
    return Action{A::RepositoryLoaded{"/wt", model::RepositoryLoad{model::RepositoryLoad::Ready{std::move(c)}}, 1}};
  };
  EXPECT_EQ(ready(context), ready(context));
  EXPECT_NE(ready(context), ready(std::make_shared<const model::RepositoryContext>()));
  EXPECT_EQ(action_name(tag_of<Action::Tick>), "Tick");
  // The count itself is no action's tag, and the lookup answers with an empty name.
  EXPECT_EQ(action_name(Action::kCount), "");
}

}  // namespace
}  // namespace ovix::app
