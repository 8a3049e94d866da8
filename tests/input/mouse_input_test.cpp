/*
 * Feeds hand-built terminal mouse events through resolve_mouse_event against a small hand-built
 * hit map and compares the resulting action as text, with "" standing for no action. A Pointer
 * carries the map, the focused pane and the capture from one event to the next, so the steps of a
 * drag test depend on their order: a press takes hold, drags act on what is held, a release lets
 * go. Other tests use a fresh Pointer per table row, so nothing leaks between rows. The hint
 * texts, the scrollbar offset arithmetic and the log lines are checked directly.
 */
#include "input/mouse_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_script/action_text.hpp"
#include "input/hover_hint.hpp"
#include "platform/log.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "ui/scrollbar.hpp"

namespace ovix::input {
namespace {

using app::Pane;
using terminal::MouseButton;
using terminal::MouseEvent;
using terminal::MouseEventKind;
using M = tui::KeyModifiers;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;
using ui::ButtonId;
using ui::HitEntry;
using ui::HitMap;
using ui::HitTarget;

// ---- Events and maps ----------------------------------------------------------------------------

MouseEvent down(std::uint16_t x, std::uint16_t y, M mods = M::None, MouseButton button = MouseButton::Left) {
  // Presses and wheel turns are the events here that can carry modifiers; the drag and release
  // helpers fix them at None, so no test depends on a key held during a drag.
  return {MouseEventKind::Down, button, x, y, mods};
}
MouseEvent right(std::uint16_t x, std::uint16_t y) { return down(x, y, M::None, MouseButton::Right); }
MouseEvent up(std::uint16_t x, std::uint16_t y, MouseButton button = MouseButton::Left) {
  return {MouseEventKind::Up, button, x, y, M::None};
}
MouseEvent drag(std::uint16_t x, std::uint16_t y, MouseButton button = MouseButton::Left) {
  return {MouseEventKind::Drag, button, x, y, M::None};
}
// The event type has a button field even for plain movement. Left is a filler: the expected log
// lines describe this event as "moved", with no button.
MouseEvent moved(std::uint16_t x, std::uint16_t y) { return {MouseEventKind::Moved, MouseButton::Left, x, y, M::None}; }
MouseEvent scroll(MouseEventKind kind, std::uint16_t x, std::uint16_t y, M mods = M::None) {
  return {kind, MouseButton::Left, x, y, mods};
}

// Rect is x, y, width, height. The nullopt leaves the entry without scrollbar geometry, so a
// scrollbar target built here has no track to page or drag along; add_scrollbar goes through the
// renderer for bars that must work.
HitEntry entry(HitTarget target, tui::Rect rect, std::uint8_t layer, bool clickable = true, bool wheel = false) {
  return {std::move(target), rect, std::nullopt, clickable, wheel, layer};
}
HitTarget pane(Pane p) { return HitTarget{HitTarget::PaneArea{p}}; }
HitTarget change(RowKind kind, const char* path) { return HitTarget{HitTarget::Change{TreeRow{kind, path}}}; }
HitTarget hunk(std::uint64_t id) { return HitTarget{HitTarget::Hunk{id}}; }
HitTarget button(ButtonId id) { return HitTarget{HitTarget::Button{id}}; }

// A scrollbar's two entries as the renderer records them.
void add_scrollbar(ui::HitEntries& hits, const ui::ScrollbarSpec& spec) {
  // The buffer is larger than the 60 by 18 frame so that both bars fit, and it is thrown away: the
  // entries appended to hits are what the tests need. Taking them from the renderer keeps the
  // thumb rectangles in step with what is drawn.
  tui::Buffer buf({0, 0, 80, 24});
  ui::render_scrollbar(buf, theme::Theme{}, hits, spec);
}

// Tests use 4 and 6 as stale neighbours and count up to 9 for later layouts. The log test spells
// out 5 and 6 in its expected lines, so a change here has to be made there too.
constexpr std::uint64_t kGeneration = 5;

// A frame of 60 by 18: Changes on the left, the divider at column 30, the Preview on the right
// with hunks and two scrollbars, and a footer row.
//
//   Changes rows 1-3: a.txt, src/ (folder), src/b.txt; row 6: a branch under a label that is not
//   clickable. Preview rows 1-2: hunks 11 and 12. Preview vertical scrollbar at column 59, rows
//   1-10 (content 30, viewport 8: thumb rows 1-2). Horizontal scrollbar at row 14, columns 32-51
//   (content 40, offset 20, viewport 20: thumb columns 39-44). Footer row 17.
HitMap frame(std::uint64_t generation = kGeneration) {
  // Entries overlap on purpose and the higher layer wins: rows (2) lie over their pane (1), and
  // the commit label (3) over the branch row (2).
  HitMap map;
  map.generation = generation;
  auto& e = map.entries;
  // Of the entries built by hand, the two pane areas alone take the wheel. A row on top has wheel
  // off, yet a wheel turn over it still reaches its pane: at (40, 1), over hunk 11 with Changes
  // focused, the Preview scrolls.
  e.push_back(entry(pane(Pane::Changes), {0, 0, 30, 16}, 1, true, true));
  e.push_back(entry(pane(Pane::Preview), {31, 0, 29, 16}, 1, true, true));
  // Column 30 belongs to neither pane: Changes covers columns 0-29 and the Preview 31-59. A wheel
  // turn there finds no pane beneath and falls back to the focused one.
  e.push_back(entry(HitTarget{HitTarget::PaneDivider{}}, {30, 0, 1, 16}, 2));
  e.push_back(entry(change(RowKind::File, "a.txt"), {1, 1, 27, 1}, 2));
  e.push_back(entry(change(RowKind::Folder, "src"), {1, 2, 27, 1}, 2));
  e.push_back(entry(change(RowKind::File, "src/b.txt"), {1, 3, 27, 1}, 2));
  e.push_back(entry(HitTarget{HitTarget::Branch{"refs/heads/main"}}, {1, 6, 27, 1}, 2));
  // Same rectangle as the branch, one layer up and not clickable. It ends at column 27, which
  // leaves columns 28-29 of row 6 to the bare pane.
  e.push_back(entry(HitTarget{HitTarget::Commit{"c0ffee"}}, {1, 6, 27, 1}, 3, false));
  e.push_back(entry(hunk(11), {32, 1, 26, 1}, 2));
  e.push_back(entry(hunk(12), {32, 2, 26, 1}, 2));
  add_scrollbar(e, {true, Pane::Preview, {59, 1, 1, 10}, 30, 0, 8});
  add_scrollbar(e, {false, Pane::Preview, {32, 14, 20, 1}, 40, 20, 20});
  e.push_back(entry(HitTarget{HitTarget::CommandBar{app::PaletteCommand::Fetch}}, {0, 17, 10, 1}, 1));
  e.push_back(entry(button(ButtonId::HelpBadge), {50, 17, 4, 1}, 1));
  return map;
}

// The frame under an open dialog: the modal area over everything, its confirm button above it.
HitMap frame_with_dialog() {
  HitMap map = frame();
  // Covers columns 10-49 and rows 2-11, so parts of both panes stay reachable around it. It is
  // neither clickable nor a wheel target, but unlike other such entries it swallows the event
  // instead of passing a wheel turn or a right press on to a pane.
  map.entries.push_back(entry(HitTarget{HitTarget::Modal{}}, {10, 2, 40, 10}, 9, false));
  map.entries.push_back(entry(button(ButtonId::DialogConfirm), {20, 10, 8, 1}, 10));
  return map;
}

// The pointer as the event loop keeps it, fed one event after another.
struct Pointer {
  // The map, the focus and the capture are open to the tests, which swap the map between events to
  // stand for a new layout.
  HitMap map = frame();
  Pane focused = Pane::Changes;
  // resolve_mouse_event updates this in place, so a drag means something only on the same Pointer
  // that received the press.
  PointerCapture capture;

  // Sends the event with generation 5 whatever generation the map has. Once a test installs a map
  // with another generation it must call at() with the matching number, or the event is refused as
  // stale.
  std::string operator()(const MouseEvent& event) { return at(kGeneration, event); }
  std::string at(std::uint64_t generation, const MouseEvent& event) {
    // An empty string means that no action came back, not that nothing happened: a press on the
    // divider returns "" and still starts a capture. Tests check held() where that difference
    // matters.
    const auto action = resolve_mouse_event(event, generation, map, focused, capture);
    return action ? app::describe(*action) : "";
  }
  std::string_view held() const { return capture_name(capture.capture); }
};

// One press, hover or right press against a map of one clickable entry.
std::string once(const HitTarget& target, const MouseEvent& event, Pane focused = Pane::Changes) {
  // A new Pointer per call keeps one press from leaving a capture behind for the next. Replacing
  // just the entries keeps the map's generation at 5, so the event is accepted. The single entry
  // covers columns 0-9 of row 0, and the event has to fall inside it.
  Pointer p;
  p.map.entries = {entry(target, {0, 0, 10, 1}, 1)};
  p.focused = focused;
  return p(event);
}

const git::stash::StashKey kStash{"5a5", "5a5", "c1", "2024-01-02T03:04:05+00:00", "On main: wip", 0};
// The text form of kStash inside an action. The two must change together, since the expected
// strings for stash, stash file and stash toggle are all built from it.
const std::string kStashText = R"(key("5a5", "5a5", "c1", "2024-01-02T03:04:05+00:00", "On main: wip", 0))";

// The number comes back in the action text between the path and the owner: folder "d" with 1 under
// commit "abc" reads SelectCommitFile(folder, "d", 1, "abc").
ui::FileRowKey file_row(RowKind kind, const char* path, std::uint8_t value) { return {TreeRow{kind, path}, value}; }

// ---- Table L ------------------------------------------------------------------------------------

TEST(MouseInput, LeftPressOnEachKind) {
  struct Case {
    HitTarget target;
    M mods;
    std::string action;
  };
  // For paths and hunks plain is single, Shift is range and Control is toggle; with both held, as
  // in the fourth path row, Control wins. A commit answers Shift with extend instead of range. An
  // empty action marks targets that a left press may take hold of or be swallowed by, but that
  // yield nothing to run.
  const Case cases[] = {
      {pane(Pane::History), M::None, "FocusPane(history)"},
      {HitTarget{HitTarget::Tab{Pane::Preview}}, M::None, "FocusPane(preview)"},
      {change(RowKind::File, "a.txt"), M::None, R"(SelectChange(single, file, "a.txt"))"},
      {change(RowKind::File, "a.txt"), M::Shift, R"(SelectChange(range, file, "a.txt"))"},
      {change(RowKind::Folder, "src"), M::Control, R"(SelectChange(toggle, folder, "src"))"},
      {change(RowKind::File, "a.txt"), M::Control | M::Shift, R"(SelectChange(toggle, file, "a.txt"))"},
      {hunk(7), M::None, "SelectHunk(single, 7)"},
      {hunk(7), M::Shift, "SelectHunk(range, 7)"},
      {hunk(7), M::Control, "SelectHunk(toggle, 7)"},
      {HitTarget{HitTarget::Commit{"abc"}}, M::None, R"(SelectCommit(single, "abc"))"},
      {HitTarget{HitTarget::Commit{"abc"}}, M::Shift, R"(SelectCommit(extend, "abc"))"},
      {HitTarget{HitTarget::CommitRow{file_row(RowKind::Folder, "d", 1), "abc"}}, M::None,
       R"(SelectCommitFile(folder, "d", 1, "abc"))"},
      {HitTarget{HitTarget::CommitToggle{"abc"}}, M::None, R"(ToggleCommitFiles("abc"))"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Remotes}}, M::None, "Context(remotes)"},
      {HitTarget{HitTarget::Branch{"refs/heads/main"}}, M::None, R"(SelectBranch("refs/heads/main"))"},
      {HitTarget{HitTarget::Tag{"refs/tags/v1"}}, M::None, R"(SelectTag("refs/tags/v1"))"},
      {HitTarget{HitTarget::Remote{"origin"}}, M::None, R"(SelectRemote("origin"))"},
      {HitTarget{HitTarget::RemoteChoice{"upstream"}}, M::None, R"(ChooseRemote("upstream"))"},
      {HitTarget{HitTarget::PushTarget{"origin", "main"}}, M::None, R"(ChoosePushDestination("origin", "main"))"},
      {HitTarget{HitTarget::Stash{kStash}}, M::None, "SelectStash(" + kStashText + ")"},
      {HitTarget{HitTarget::StashRow{file_row(RowKind::File, "f", 0), kStash}}, M::None,
       R"(SelectStashFile(file, "f", 0, )" + kStashText + ")"},
      {HitTarget{HitTarget::StashToggle{kStash}}, M::None, "ToggleStashFiles(" + kStashText + ")"},
      {HitTarget{HitTarget::PaneDivider{}}, M::None, ""},
      {HitTarget{HitTarget::Command{app::PaletteCommand::Fetch}}, M::None, "RunCommand(25)"},
      // A footer chip does what its command does, without the palette.
      {HitTarget{HitTarget::CommandBar{app::PaletteCommand::Fetch}}, M::None, "Fetch"},
      {HitTarget{HitTarget::CommandBar{app::PaletteCommand::NextHunk}}, M::None, "Hunk(next)"},
      {HitTarget{HitTarget::Modal{}}, M::None, ""},
      // A scrollbar entry without its geometry does nothing.
      {HitTarget{HitTarget::Scrollbar{true, Pane::Preview, 0}}, M::None, ""},
  };
  for (const Case& c : cases) {
    // Column 2 lies within the entry that once() builds. The action is streamed as the failure
    // message to show which row failed.
    EXPECT_EQ(once(c.target, down(2, 0, c.mods)), c.action) << c.action;
    // The middle button does nothing anywhere.
    EXPECT_EQ(once(c.target, down(2, 0, c.mods, MouseButton::Middle)), "") << c.action;
  }
}

TEST(MouseInput, LeftPressOnEachButton) {
  // The index is the numeric value of ButtonId, so the order here has to follow the enum. Dialog
  // buttons give Confirm and Escape, while prompt buttons send the matching key to the text input.
  const char* actions[] = {
      "ToggleDiffLayout", "ToggleWholeFile",
      "ToggleWhitespace", "ToggleWordWrap",
      "TogglePalette",    "Quit",
      "Confirm",          "Escape",
      "TextInput(enter)", "TextInput(escape)",
      "ForceWithLease",   "InteractiveCredentials",
      "Activate",         "Activate",
      "Escape",           "Trust",
  };
  // A new button without an expected action stops the build here; otherwise the loop below would
  // read past the end of the array.
  static_assert(std::size(actions) == ui::kButtonCount);
  for (std::size_t id = 0; id < ui::kButtonCount; ++id) {
    EXPECT_EQ(once(button(static_cast<ButtonId>(id)), down(0, 0)), actions[id]) << id;
  }
}

TEST(MouseInput, ANonClickableEntryShadowsWhatLiesBeneath) {
  // The press at (5, 6) hits both the branch row on layer 2 and the label on layer 3. The search
  // stops at the label even though it cannot be clicked; if it went on to the next clickable
  // entry, the press would select the branch.
  Pointer p;
  // The commit label over the branch row takes the press and gives nothing.
  EXPECT_EQ(p(down(5, 6)), "");
  // It is still what the pointer is over: its hint, its pane's commands.
  EXPECT_EQ(p(moved(5, 6)), R"(Hover("Select commit · Shift extends a commit range"))");
  // The label sits inside the Changes area and Changes is focused, yet the answer is History: the
  // pane follows from the kind of target, a commit, and not from where it is drawn.
  EXPECT_EQ(p(right(5, 6)), "OpenPaneCommands(none, history)");
  // Beside it the pane beneath answers.
  EXPECT_EQ(p(down(29, 6)), "FocusPane(changes)");
}

// ---- Table R ------------------------------------------------------------------------------------

TEST(MouseInput, RightPressOpensTheCommandsOfWhatIsUnderThePointer) {
  // In the expected text the first word is the Context tab and the second the pane. Branches,
  // tags, remotes and stashes name their tab so that the commands fit the collection, while the
  // Context scrollbar gives none because it is not tied to one tab.
  struct Case {
    HitTarget target;
    std::string action;
  };
  const Case cases[] = {
      {pane(Pane::Preview), "OpenPaneCommands(none, preview)"},
      {HitTarget{HitTarget::Tab{Pane::History}}, "OpenPaneCommands(none, history)"},
      {change(RowKind::File, "a"), "OpenPaneCommands(none, changes)"},
      {hunk(1), "OpenPaneCommands(none, preview)"},
      {HitTarget{HitTarget::Commit{"c"}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::CommitRow{file_row(RowKind::File, "f", 1), "c"}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::CommitToggle{"c"}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::Scrollbar{true, Pane::Context, 1}}, "OpenPaneCommands(none, context)"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Tags}}, "OpenPaneCommands(tags, context)"},
      {HitTarget{HitTarget::Branch{"b"}}, "OpenPaneCommands(branches, context)"},
      {HitTarget{HitTarget::Tag{"t"}}, "OpenPaneCommands(tags, context)"},
      {HitTarget{HitTarget::Remote{"r"}}, "OpenPaneCommands(remotes, context)"},
      {HitTarget{HitTarget::RemoteChoice{"r"}}, "OpenPaneCommands(remotes, context)"},
      {HitTarget{HitTarget::PushTarget{"r", "b"}}, "OpenPaneCommands(remotes, context)"},
      {HitTarget{HitTarget::Stash{kStash}}, "OpenPaneCommands(stashes, context)"},
      {HitTarget{HitTarget::StashRow{file_row(RowKind::File, "f", 0), kStash}}, "OpenPaneCommands(stashes, context)"},
      {HitTarget{HitTarget::StashToggle{kStash}}, "OpenPaneCommands(stashes, context)"},
      // What belongs to no pane opens the focused pane's commands.
      {button(ButtonId::QuitBadge), "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::PaneDivider{}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::Command{app::PaletteCommand::Quit}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::CommandBar{app::PaletteCommand::Quit}}, "OpenPaneCommands(none, history)"},
      {HitTarget{HitTarget::Modal{}}, ""},
  };
  // History is focused here, so it is also the expected answer for targets that belong to no pane.
  // A modal area is the exception and gives nothing, with no fallback to the focus.
  for (const Case& c : cases) EXPECT_EQ(once(c.target, right(1, 0), Pane::History), c.action) << c.action;

  // Not clickable makes no difference to a right press; nothing at all is the focused pane.
  Pointer p;
  // The entry spans columns 0-4 of row 0. With Context focused, the answer preview at (1, 0) can
  // come only from the hunk, and (9, 9) misses the entry and falls back to context.
  p.map.entries = {entry(hunk(3), {0, 0, 5, 1}, 1, false)};
  p.focused = Pane::Context;
  EXPECT_EQ(p(right(1, 0)), "OpenPaneCommands(none, preview)");
  EXPECT_EQ(p(right(9, 9)), "OpenPaneCommands(none, context)");
}

// ---- Table H ------------------------------------------------------------------------------------

TEST(HoverHint, EveryTextExactly) {
  struct Case {
    HitTarget target;
    std::string hint;
  };
  // The first value of a Scrollbar target tells thumb (true, drag) from track (false, click to
  // page). Do not mix it up with the first value of a ScrollbarSpec in frame(), which tells
  // vertical from horizontal.
  const Case cases[] = {
      {pane(Pane::Changes), "Click to focus Changes · right-click commands"},
      {pane(Pane::Preview), "Click to focus Preview · right-click commands"},
      {pane(Pane::History), "Click to focus History · right-click commands"},
      {pane(Pane::Context), "Click to focus Context · right-click commands"},
      {HitTarget{HitTarget::Tab{Pane::Changes}}, "Open Changes route"},
      {HitTarget{HitTarget::Tab{Pane::Preview}}, "Open detail route"},
      {HitTarget{HitTarget::Tab{Pane::History}}, "Open History route"},
      {HitTarget{HitTarget::Tab{Pane::Context}}, "Open repository collection route"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Branches}}, "Open Branches route"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Tags}}, "Open Tags route"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Remotes}}, "Open Remotes route"},
      {HitTarget{HitTarget::ContextTabArea{app::ContextTab::Stashes}}, "Open Stashes route"},
      {button(ButtonId::DiffLayout), "Toggle unified/inline diff rendering (i)"},
      {button(ButtonId::DiffWholeFile), "Toggle patch/whole-file diff rendering (o)"},
      {button(ButtonId::DiffWhitespace), "Toggle ignored whitespace review (w)"},
      {button(ButtonId::DiffWrap), "Toggle Preview word wrap (z)"},
      {button(ButtonId::HelpBadge), "Open contextual command palette (?)"},
      {button(ButtonId::QuitBadge), "Quit ovix (q)"},
      {button(ButtonId::TrustBadge), "Trust only this exact canonical repository path (t)"},
      {button(ButtonId::DialogConfirm), "Activate this command using the same keyboard action"},
      {button(ButtonId::DialogCancel), "Activate this command using the same keyboard action"},
      {button(ButtonId::PromptConfirm), "Activate this command using the same keyboard action"},
      {button(ButtonId::PromptCancel), "Activate this command using the same keyboard action"},
      {button(ButtonId::RetryForceWithLease), "Activate this command using the same keyboard action"},
      {button(ButtonId::RetryInteractive), "Activate this command using the same keyboard action"},
      {button(ButtonId::RemoteSelect), "Activate this command using the same keyboard action"},
      {button(ButtonId::PushSelect), "Activate this command using the same keyboard action"},
      {button(ButtonId::PushCancel), "Activate this command using the same keyboard action"},
      {change(RowKind::File, "a"), "Select changed path · Shift range · Ctrl toggle"},
      {hunk(1), "Select exact actionable hunk · Shift range · Ctrl toggle"},
      {HitTarget{HitTarget::Commit{"c"}}, "Select commit · Shift extends a commit range"},
      {HitTarget{HitTarget::CommitRow{file_row(RowKind::File, "f", 1), "c"}},
       "Select committed file · Preview shows only this path"},
      {HitTarget{HitTarget::CommitRow{file_row(RowKind::Folder, "d", 1), "c"}},
       "Select committed folder · Preview shows only this path"},
      {HitTarget{HitTarget::CommitToggle{"c"}}, "Expand or collapse committed files (h/l)"},
      {HitTarget{HitTarget::Branch{"b"}}, "Select branch · Enter performs exact named switch"},
      {HitTarget{HitTarget::Tag{"t"}}, "Select read-only tag · Enter previews commit"},
      {HitTarget{HitTarget::Remote{"r"}}, "Select configured remote"},
      {HitTarget{HitTarget::RemoteChoice{"r"}}, "Select configured remote"},
      {HitTarget{HitTarget::PushTarget{"r", "b"}}, "Select remote destination branch"},
      {HitTarget{HitTarget::Stash{kStash}}, "Select stash · apply actions retain it"},
      {HitTarget{HitTarget::StashRow{file_row(RowKind::File, "f", 0), kStash}},
       "Select stashed file · Preview shows only this path"},
      {HitTarget{HitTarget::StashRow{file_row(RowKind::Folder, "d", 0), kStash}},
       "Select stashed folder · Preview shows only this path"},
      {HitTarget{HitTarget::StashToggle{kStash}}, "Expand or collapse stashed files (h/l)"},
      {HitTarget{HitTarget::PaneDivider{}}, "Drag to resize Preview · Shift-Left/Right uses the keyboard"},
      {HitTarget{HitTarget::Scrollbar{true, Pane::Changes, 1}}, "Drag to scroll viewport"},
      {HitTarget{HitTarget::Scrollbar{false, Pane::Preview, 0}}, "Click to page viewport"},
      {HitTarget{HitTarget::Command{app::PaletteCommand::OpenChanges}}, "Open Changes route (1)"},
      {HitTarget{HitTarget::Command{app::PaletteCommand::Suspend}}, "Suspend ovix (Ctrl-z)"},
      {HitTarget{HitTarget::CommandBar{app::PaletteCommand::Fetch}}, "Fetch selected remote (f)"},
      {HitTarget{HitTarget::CommandBar{app::PaletteCommand::ToggleItem}}, "Toggle selection item (Space)"},
      {HitTarget{HitTarget::Modal{}}, "Modal surface"},
  };
  for (const Case& c : cases) EXPECT_EQ(hover_hint(c.target), c.hint);

  // Every command's chip reads "description (key)".
  for (const app::CommandInfo& info : app::command_table()) {
    // Walking the command table covers a newly added command without a new row above. For Fetch
    // the description "Fetch selected remote" and the key "f" join to "Fetch selected remote (f)".
    EXPECT_EQ(hover_hint(HitTarget{HitTarget::CommandBar{info.id}}),
              std::string(info.description) + " (" + std::string(info.key) + ")");
  }
}

// Movement with nothing held always yields a Hover action here, including over empty space, so
// that an old hint can be replaced.
TEST(MouseInput, HoverNamesWhatIsUnderThePointer) {
  Pointer p;
  EXPECT_EQ(p(moved(4, 1)), R"(Hover("Select changed path · Shift range · Ctrl toggle"))");
  // Column 59 is the vertical bar: row 1 lies on the thumb (rows 1-2), and row 5 below it on the
  // bare track, hence the two different hints.
  EXPECT_EQ(p(moved(59, 1)), R"(Hover("Drag to scroll viewport"))");
  EXPECT_EQ(p(moved(59, 5)), R"(Hover("Click to page viewport"))");
  // The x delimiter is needed because the text itself contains a closing parenthesis followed by a
  // quote, which would end a plain raw string early.
  EXPECT_EQ(p(moved(2, 17)), R"x(Hover("Fetch selected remote (f)"))x");
  // This point lies outside the 60 by 18 frame. Hover(none) is a real action that clears the hint,
  // unlike the "" of an event that gives nothing.
  EXPECT_EQ(p(moved(70, 20)), "Hover(none)");
  // The dialog map keeps generation 5, so the same Pointer can go on using it. At (12, 3) the
  // modal area hides the src/b.txt row beneath, and at (21, 10) the confirm button wins by its
  // higher layer.
  p.map = frame_with_dialog();
  EXPECT_EQ(p(moved(12, 3)), R"(Hover("Modal surface"))");
  EXPECT_EQ(p(moved(21, 10)), R"(Hover("Activate this command using the same keyboard action"))");
}

// ---- Generations and captures -------------------------------------------------------------------

TEST(MouseInput, AStaleGenerationGivesNothingAndDropsTheCapture) {
  // One Pointer runs through the whole test: the stale drag must not just be ignored but also end
  // the capture that the first press began.
  Pointer p;
  EXPECT_EQ(p(down(30, 4)), "");
  EXPECT_EQ(p.held(), "pane-divider");
  EXPECT_EQ(p(drag(26, 4)), "DragDivider(26)");
  // The application moved on to a layout this map was not drawn for.
  EXPECT_EQ(p.at(kGeneration + 1, drag(25, 4)), "");
  EXPECT_EQ(p.held(), "none");
  // The layout remembered with the capture is cleared along with it. The next two events have the
  // right generation again and still do nothing, so a dropped capture is not picked up later.
  EXPECT_FALSE(p.capture.seen);
  EXPECT_EQ(p(drag(24, 4)), "");
  EXPECT_EQ(p(up(24, 4)), "");
  // Every kind of event is refused, not only drags.
  for (const MouseEvent& e : {down(4, 1), right(4, 1), moved(4, 1), scroll(MouseEventKind::ScrollDown, 4, 1)}) {
    // This time the event is older than the map, where the drag above was newer. Both are refused,
    // so the generations have to be equal, not merely in order.
    EXPECT_EQ(p.at(kGeneration - 1, e), "") << terminal::describe(e);
  }
}

// A new generation normally ends a capture. The divider is the exception as long as the new map
// still contains it, since each step of its drag changes the layout and would otherwise break off
// its own drag.
TEST(MouseInput, OnlyADividerStillDrawnOutlivesANewLayout) {
  Pointer p;
  EXPECT_EQ(p(down(30, 4)), "");
  // Dragging the divider is what makes new layouts: the next frame's map has a new generation.
  p.map = frame(kGeneration + 1);
  // Event and map agree on generation 6 while the press was made under 5, so the capture is
  // carried over to the new layout.
  EXPECT_EQ(p.at(kGeneration + 1, drag(22, 4)), "DragDivider(22)");
  // A layout without the divider (one pane shown) lets go of it.
  p.map = frame(kGeneration + 2);
  // Removes the divider but leaves the rest of the frame, so the lost capture can be put down to
  // that one entry.
  std::erase_if(p.map.entries, [](const HitEntry& e) { return e.target.kind() == HitTarget::Kind::PaneDivider; });
  EXPECT_EQ(p.at(kGeneration + 2, drag(20, 4)), "");
  EXPECT_EQ(p.held(), "none");

  // A changed-path capture ends with its layout, even where a divider is still drawn.
  p.map = frame(kGeneration + 3);
  EXPECT_EQ(p.at(kGeneration + 3, down(4, 1)), R"(SelectChange(single, file, "a.txt"))");
  p.map = frame(kGeneration + 4);
  // In the layout of the press this drag would extend the range to src/b.txt. Under the next
  // generation the same cell may show another path, so the drag selects nothing and the hold ends.
  EXPECT_EQ(p.at(kGeneration + 4, drag(4, 3)), "");
  EXPECT_EQ(p.held(), "none");

  // So does a capture left over from before a reset.
  p.capture.capture = PointerCapture::Hunks{};
  // Clearing seen leaves a capture with no layout to belong to. The drag below is over hunk 12
  // with matching generations and would otherwise give SelectHunk(range, 12).
  p.capture.seen = false;
  EXPECT_EQ(p.at(kGeneration + 4, drag(40, 2)), "");
}

// The steps share one Pointer and must run in this order: the first takes hold of a path, the
// later ones depend on it, and the last shows that a drag after the release finds nothing held.
TEST(MouseInput, DraggingFromAPathSelectsARangeOverPathsOnly) {
  Pointer p;
  struct Step {
    MouseEvent event;
    std::string action;
    std::string_view held;
  };
  // Leaving the paths does not end the hold: the drags to the bare pane and to the hunk give
  // nothing, and coming back to row 1 resumes the range. Drag and release of the right button do
  // not touch a hold taken with the left. A range action names just the row under the pointer; the
  // starting row comes from the press.
  for (const Step& s : {
           Step{down(4, 1), R"(SelectChange(single, file, "a.txt"))", "changes"},
           Step{drag(4, 2), R"(SelectChange(range, folder, "src"))", "changes"},
           Step{drag(9, 3), R"(SelectChange(range, file, "src/b.txt"))", "changes"},
           Step{drag(9, 10), "", "changes"},  // the pane beneath: nothing, still held
           Step{drag(40, 1), "", "changes"},  // a hunk is not a path
           Step{drag(9, 1), R"(SelectChange(range, file, "a.txt"))", "changes"},
           Step{drag(9, 1, MouseButton::Right), "", "changes"},
           Step{up(9, 1, MouseButton::Right), "", "changes"},
           Step{up(9, 1), "", "none"},
           Step{drag(4, 2), "", "none"},
       }) {
    EXPECT_EQ(p(s.event), s.action) << terminal::describe(s.event);
    // Checked after the event has been resolved, because the hold expected in a row is the one
    // that the row's own event leaves behind.
    EXPECT_EQ(p.held(), s.held) << terminal::describe(s.event);
  }
}

// A Control press toggles its hunk and still takes hold. The drags that follow give ranges,
// whatever the modifier of the press was.
TEST(MouseInput, DraggingFromAHunkSelectsARangeOverHunksOnly) {
  Pointer p;
  EXPECT_EQ(p(down(40, 1, M::Control)), "SelectHunk(toggle, 11)");
  EXPECT_EQ(p.held(), "hunks");
  EXPECT_EQ(p(drag(40, 2)), "SelectHunk(range, 12)");
  EXPECT_EQ(p(drag(4, 1)), "");  // a changed path is not a hunk
  EXPECT_EQ(p(drag(40, 1)), "SelectHunk(range, 11)");
}

// A held divider reports the bare column of the pointer, whatever lies beneath it and without
// limiting it to the frame: column 70 is passed on although the frame ends at 59. Whoever carries
// out DragDivider has to bound the value.
TEST(MouseInput, TheDividerFollowsThePointerUntilReleased) {
  Pointer p;
  EXPECT_EQ(p(down(30, 4)), "");
  EXPECT_EQ(p(drag(27, 4)), "DragDivider(27)");
  EXPECT_EQ(p(drag(70, 30)), "DragDivider(70)");  // wherever the pointer is
  // A terminal that reports movement without the button still moves a held divider.
  EXPECT_EQ(p(moved(26, 9)), "DragDivider(26)");
  // The release moves the divider once more, to its own column, before letting go. Movement
  // afterwards is hover again, and a second release has nothing to act on.
  EXPECT_EQ(p(up(25, 9)), "DragDivider(25)");
  EXPECT_EQ(p.held(), "none");
  EXPECT_EQ(p(moved(26, 9)), R"(Hover("Click to focus Changes · right-click commands"))");
  EXPECT_EQ(p(up(26, 9)), "");
}

// ---- Scrollbars ---------------------------------------------------------------------------------

TEST(MouseInput, DraggingAThumbScrollsInProportion) {
  // The vertical bar: track rows 1-10, thumb rows 1-2, content 30: travel 8.
  struct Case {
    std::uint16_t press_row;  // on the thumb
    MouseEvent drag;
    std::string action;
  };
  // The offset is min(travel, pointer - track start - grab) * content / travel, where travel is
  // track length less thumb length, 10 - 2 = 8, and grab is how far into the thumb the press fell.
  // Pressing row 2 gives grab 1, so row 6 counts as 6 - 1 - 1 = 4 and yields 4 * 30 / 8 = 15.
  // Division rounds down (5 * 30 / 8 is 18), a negative distance counts as 0, and the end of the
  // track maps to the full content of 30.
  for (const Case& c : {
           Case{1, drag(59, 5), "ScrollTo(preview, vertical, 15)"},  // min(8, 4) * 30 / 8
           Case{2, drag(59, 6), "ScrollTo(preview, vertical, 15)"},  // grabbed one row into the thumb
           Case{1, drag(59, 1), "ScrollTo(preview, vertical, 0)"},
           Case{1, drag(59, 0), "ScrollTo(preview, vertical, 0)"},  // above the track
           Case{2, drag(59, 1), "ScrollTo(preview, vertical, 0)"},  // less than the grab
           Case{1, drag(59, 9), "ScrollTo(preview, vertical, 30)"},
           Case{1, drag(59, 40), "ScrollTo(preview, vertical, 30)"},  // past the end
           Case{1, drag(3, 6), "ScrollTo(preview, vertical, 18)"},    // far off the bar: 5 * 30 / 8
       }) {
    Pointer p;
    // Pressing the thumb scrolls nothing by itself; it just records where the thumb was grabbed,
    // so the view does not jump before the first drag.
    EXPECT_EQ(p(down(59, c.press_row)), "");
    EXPECT_EQ(p.held(), "scrollbar");
    EXPECT_EQ(p(c.drag), c.action) << c.press_row << " " << terminal::describe(c.drag);
  }

  // The horizontal bar: track columns 32-51, thumb 39-44, content 40: travel 14.
  Pointer p;
  EXPECT_EQ(p(down(41, 14)), "");
  // Points into p.capture, so it is read before the drags below. The ASSERT guards the two reads
  // after it, as get_if returns null when something else is held.
  const auto* bar = std::get_if<PointerCapture::Scrollbar>(&p.capture.capture);
  ASSERT_NE(bar, nullptr);
  // The press was at column 41 and the thumb starts at 39.
  EXPECT_EQ(bar->grab, 2);
  EXPECT_EQ(bar->axis, app::ScrollAxis::Horizontal);
  // The two 14s in this sum are different things: the first is 46 - 32, the pointer's distance
  // from the track start, and the last is the travel, 20 - 6. The result 34.28 rounds down, and
  // row 3 plays no part for a horizontal bar.
  EXPECT_EQ(p(drag(46, 3)), "ScrollTo(preview, horizontal, 34)");  // (14 - 2) * 40 / 14
  EXPECT_EQ(p(drag(60, 3)), "ScrollTo(preview, horizontal, 40)");
}

TEST(MouseInput, ClickingATrackPagesTowardThePointer) {
  Pointer p;
  // Focus is set elsewhere so that preview in the results must come from the bar that was clicked.
  p.focused = Pane::History;
  // A page is the bar's viewport, 8 rows or 20 columns, signed by the side of the thumb that was
  // clicked: column 33 lies before the thumb at 39-44 and gives -20, column 50 after it and gives
  // 20. The track is not held afterwards, so a drag from it scrolls nothing.
  EXPECT_EQ(p(down(59, 8)), "Wheel(preview, vertical, 8)");
  EXPECT_EQ(p(down(33, 14)), "Wheel(preview, horizontal, -20)");
  EXPECT_EQ(p(down(50, 14)), "Wheel(preview, horizontal, 20)");
  EXPECT_EQ(p.held(), "none");
  // The thumb lies above its track: a press there only takes hold.
  EXPECT_EQ(p(down(39, 14)), "");
  EXPECT_EQ(p.held(), "scrollbar");
}

TEST(MouseInput, ScrollOffsetRule) {
  // Track, thumb, content and viewport, in that order. It is the vertical bar of frame() moved to
  // the origin, so row minus grab is directly the distance along the track.
  const ui::ScrollbarGeometry example{{0, 0, 1, 10}, {0, 0, 1, 2}, 30, 8};
  struct Case {
    ui::ScrollbarGeometry geometry;
    std::uint16_t grab, row;
    std::uint16_t offset;
  };
  // The rule has to hold where the division would fail: a thumb as long as its track leaves travel
  // 0 and must give 0. In the last row travel is 3 - 1 = 2, and 2 * 65535 = 131070 does not fit 16
  // bits, so the product needs a wider type before it is halved to 65535.
  for (const Case& c : {
           Case{example, 0, 4, 15}, Case{example, 0, 8, 30},
           Case{{{0, 0, 1, 10}, {0, 0, 1, 2}, 0, 8}, 0, 4, 0},         // nothing to scroll
           Case{{{0, 0, 1, 10}, {0, 0, 1, 10}, 30, 8}, 0, 4, 0},       // the thumb fills the track
           Case{{{0, 0, 1, 3}, {0, 0, 1, 1}, 65535, 1}, 0, 2, 65535},  // no overflow at the top
       }) {
    // Column 7 is off the track, which lies in column 0; for a vertical bar the row alone counts.
    EXPECT_EQ(scrollbar_drag_offset({app::ScrollAxis::Vertical, Pane::Changes, c.geometry, c.grab}, 7, c.row),
              c.offset);
  }
}

// ---- Wheels -------------------------------------------------------------------------------------

TEST(MouseInput, WheelScrollsWhatIsUnderThePointer) {
  struct Case {
    MouseEvent event;
    std::string action;
  };
  Pointer p;
  // Changes is focused while most turns happen over the Preview, so a result of preview shows that
  // the pointer decides and not the focus.
  p.focused = Pane::Changes;
  // A wheel step is 3, negative for up, and Shift turns it sideways. Wheel events that are
  // horizontal by themselves (ScrollLeft, ScrollRight) give no action. The footer falls back to
  // the focus because the pane areas end at row 15.
  for (const Case& c : {
           // Over the Preview's scrollbar, with Changes focused: the Preview scrolls.
           Case{scroll(MouseEventKind::ScrollDown, 59, 5), "Wheel(preview, vertical, 3)"},
           Case{scroll(MouseEventKind::ScrollUp, 59, 1), "Wheel(preview, vertical, -3)"},
           Case{scroll(MouseEventKind::ScrollDown, 40, 1, M::Shift), "Wheel(preview, horizontal, 3)"},
           Case{scroll(MouseEventKind::ScrollUp, 4, 3), "Wheel(changes, vertical, -3)"},
           // The divider and the footer are no wheel targets: the focused pane scrolls.
           Case{scroll(MouseEventKind::ScrollDown, 30, 3), "Wheel(changes, vertical, 3)"},
           Case{scroll(MouseEventKind::ScrollDown, 2, 17), "Wheel(changes, vertical, 3)"},
           Case{scroll(MouseEventKind::ScrollLeft, 40, 1), ""},
           Case{scroll(MouseEventKind::ScrollRight, 40, 1), ""},
       }) {
    EXPECT_EQ(p(c.event), c.action) << terminal::describe(c.event);
  }
  p.focused = Pane::History;
  // Nothing at all lies at (70, 20), so this answer comes from the focus alone and has to follow
  // its change to History.
  EXPECT_EQ(p(scroll(MouseEventKind::ScrollDown, 70, 20)), "Wheel(history, vertical, 3)");
}

TEST(MouseInput, AModalAreaTakesPressesAndWheels) {
  Pointer p;
  p.map = frame_with_dialog();
  // A modal area does not fall back to the focused pane as the divider does; otherwise turning the
  // wheel over a dialog would scroll the panes behind it.
  EXPECT_EQ(p(scroll(MouseEventKind::ScrollDown, 12, 3)), "");
  EXPECT_EQ(p(scroll(MouseEventKind::ScrollUp, 40, 2)), "");  // over a hunk beneath
  EXPECT_EQ(p(down(12, 3)), "");
  EXPECT_EQ(p(right(12, 3)), "");
  // The button inside the modal area still works, because its layer 10 is above the area's 9.
  EXPECT_EQ(p(down(21, 10)), "Confirm");
  // Outside the dialog the frame answers as before.
  EXPECT_EQ(p(scroll(MouseEventKind::ScrollDown, 59, 13)), "Wheel(preview, vertical, 3)");
}

// ---- The log ------------------------------------------------------------------------------------

TEST(MouseInput, LogsEveryResolutionAndTheDividersWay) {
  // Has to exist before the first event, as it collects the lines compared at the end.
  platform::log::Recording recording;
  Pointer p;
  // The refused event logs its rejection and nothing more: there is no resolved line for it, and
  // no capture starts. The next press therefore still finds capture=none.
  p.at(kGeneration + 1, down(30, 4));
  p(down(30, 4, M::Shift));
  p(drag(27, 5));
  p(moved(26, 5));
  p(up(25, 8));
  p(moved(70, 20));
  // Six events make ten lines. A resolved line shows the capture as it was before the event took
  // effect: none for the press that starts it, pane-divider for the release that ends it. Values
  // that are empty or contain a space are quoted. Neighbouring literals join into one entry, so
  // the commas decide where a line ends.
  const std::vector<std::string> expected = {
      "DEBUG ovix::input: mouse event rejected for stale hit map event_generation=6 hit_map_generation=5 "
      "event_kind=\"down left\" column=30 row=4",
      "DEBUG ovix::input: mouse event resolved event_generation=5 event_kind=\"down left\" column=30 row=4 "
      "modifiers=Shift target=pane-divider capture=none",
      "DEBUG ovix::input: preview divider capture started column=30 row=4",
      "DEBUG ovix::input: mouse event resolved event_generation=5 event_kind=\"drag left\" column=27 row=5 "
      "modifiers=\"\" target=pane capture=pane-divider",
      "DEBUG ovix::input: preview divider drag mapped column=27 event_kind=\"drag left\"",
      "DEBUG ovix::input: mouse event resolved event_generation=5 event_kind=moved column=26 row=5 "
      "modifiers=\"\" target=pane capture=pane-divider",
      "DEBUG ovix::input: preview divider held-pointer movement mapped column=26",
      "DEBUG ovix::input: mouse event resolved event_generation=5 event_kind=\"up left\" column=25 row=8 "
      "modifiers=\"\" target=pane capture=pane-divider",
      "DEBUG ovix::input: preview divider release mapped column=25 row=8",
      "DEBUG ovix::input: mouse event resolved event_generation=5 event_kind=moved column=70 row=20 "
      "modifiers=\"\" target=none capture=none",
  };
  // Compares order and count as well as text, so an extra log line in the resolver fails this test
  // too.
  EXPECT_EQ(recording.lines(), expected);
}

}  // namespace
}  // namespace ovix::input
