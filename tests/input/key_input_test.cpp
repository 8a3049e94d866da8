/*
 * Checks which application action a key event gives, depending on what is open on the screen,
 * which keys are bound and which keys were typed before. Most tests run a table of events through
 * one helper, which turns the resulting action into text, so that a single string compares the
 * action and its parameters. The half-typed part of a binding lives in a PendingKeys that each
 * call may change: tests of separate keys start with a new one, tests of sequences carry one
 * along. Further tests address the sequence matcher, the expiry of waiting keys and the names used
 * in keymaps, and the last one starts from raw terminal bytes.
 */
#include "input/key_input.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_script/action_text.hpp"
#include "config/key_binding.hpp"
#include "config/key_notation.hpp"
#include "terminal/event.hpp"
#include "terminal/input_decoder.hpp"

namespace ovix::input {
namespace {

using tui::Key;
using tui::KeyCode;
using M = tui::KeyModifiers;
using enum tui::KeyCode;

// ---- Keys as terminals report them --------------------------------------------------------------

// A character as the decoder delivers it: a capital comes with Shift, nothing else does.
Key ch(char32_t c, M mods = M::None) {
  // Shift is added to the modifiers passed in, so those are kept. Only the ASCII capitals are
  // covered: ch('G') carries Shift, while ch('?') and ch(U'é') carry none.
  if (c >= U'A' && c <= U'Z') mods |= M::Shift;
  return tui::char_key(c, mods);
}
Key ctrl(char32_t c) { return tui::char_key(c, M::Control); }
// Built from the small letter with an explicit Shift, since ch() would add Shift only for a
// capital.
Key ctrl_shift(char32_t c) { return tui::char_key(c, M::Control | M::Shift); }
Key k(KeyCode code, M mods = M::None) { return tui::key(code, mods); }
Key released(Key key) {
  // Only the kind changes; code and modifiers stay, so the event differs from the press in nothing
  // else.
  key.kind = tui::KeyKind::Release;
  return key;
}
Key repeated(Key key) {
  key.kind = tui::KeyKind::Repeat;
  return key;
}

config::KeyBinding binding(std::string sequence, std::string_view action) {
  // The keys are parsed before the string is moved into the binding, as the move may leave it
  // empty. A sequence or action name that doesn't parse makes value() throw, so a misspelt table
  // entry cannot pass as a key without a binding.
  auto keys = config::parse_key_sequence(sequence).value();
  return config::KeyBinding{std::move(sequence), std::move(keys), config::lookup_keymap_action(action).value()};
}

// What a key gives, as one line; "" for nothing.
std::string mapped(const Key& event, const InputContext& context, PendingKeys& pending) {
  // This call updates `pending` as well as reading it. It must run once per event, since a second
  // call would count the same key twice.
  auto action = map_key_event(event, context, pending);
  return action ? app::describe(*action) : "";
}

std::string key_text(const Key& event) { return terminal::describe(event); }

// Both keys also have a built-in meaning, GotoPrefix for `g` and Context(delete) for `x`. That
// makes the outcomes distinguishable: Quit means that the binding matched, Context(delete) that
// `x` was handled alone.
const std::vector<config::KeyBinding> kGx = {binding("gx", "app.quit")};

InputContext plain() { return {}; }
InputContext with_gx() { return {.bindings = kGx}; }

// ---- Overlays -----------------------------------------------------------------------------------

// `describe` leaves out trailing zero parameters: "Composer(move)" is the move left,
// "Composer(enter-insert)" inserting at the cursor.

struct OverlayCase {
  // Used only in failure messages, to tell apart cases with the same event.
  std::string name;
  InputContext context;
  Key event;
  std::string expected;
};

// Every context holds a binding, so it is the overlay (not an empty list) that takes the key; a
// half-typed binding is dropped by every one of them.
std::vector<OverlayCase> overlay_cases() {
  InputContext palette = with_gx();
  palette.palette_open = true;
  InputContext confirmation = with_gx();
  confirmation.confirmation_open = true;
  InputContext prompt = with_gx();
  prompt.prompt_open = true;
  InputContext search = with_gx();
  search.search_input_active = true;
  InputContext insert = with_gx();
  insert.composer = ComposerMode::Insert;
  InputContext normal = with_gx();
  normal.composer = ComposerMode::Normal;
  // The stacked contexts keep the editor's mode and open something on top of it. They show which
  // of the two is asked first, which contexts with one thing open cannot show.
  InputContext insert_palette = insert;
  insert_palette.palette_open = true;
  InputContext insert_prompt = insert;
  insert_prompt.prompt_open = true;
  InputContext normal_confirmation = normal;
  normal_confirmation.confirmation_open = true;

  // An empty expectation means that the key is taken without effect and does not fall through to
  // the built-in keys: Left moves when nothing is open, but gives nothing in the palette. The same
  // key can differ widely between contexts. Ctrl+C gives nothing in the palette, the text 'c' in
  // the prompt, Quit in the search input and a cancel in the editor. Likewise `g` jumps to the top
  // in the palette, but is a GotoPrefix in a confirmation.
  return {
      // The palette; modifiers are not looked at.
      {"palette", palette, k(Enter), "Activate"},
      {"palette", palette, k(Up), "Motion(up)"},
      {"palette", palette, ch('k'), "Motion(up)"},
      {"palette", palette, k(Down), "Motion(down)"},
      {"palette", palette, ch('j'), "Motion(down)"},
      {"palette", palette, k(Home), "Motion(top)"},
      {"palette", palette, ch('g'), "Motion(top)"},
      {"palette", palette, k(End), "Motion(bottom)"},
      {"palette", palette, ch('G'), "Motion(bottom)"},
      {"palette", palette, ch('q'), "Escape"},
      {"palette", palette, ch('?'), "Escape"},
      {"palette", palette, ctrl('k'), "Motion(up)"},
      {"palette", palette, ch('x'), ""},
      {"palette", palette, k(Left), ""},
      {"palette", palette, ctrl('c'), ""},
      // A confirmation.
      {"confirmation", confirmation, ch('y'), "Confirm"},
      {"confirmation", confirmation, k(Enter), "Confirm"},
      {"confirmation", confirmation, ch('n'), "Escape"},
      {"confirmation", confirmation, k(Up), "Motion(up)"},
      {"confirmation", confirmation, ch('k'), "Motion(up)"},
      {"confirmation", confirmation, k(Down), "Motion(down)"},
      {"confirmation", confirmation, ch('j'), "Motion(down)"},
      {"confirmation", confirmation, ch('G'), "Motion(bottom)"},
      {"confirmation", confirmation, ch('g'), "GotoPrefix"},
      {"confirmation", confirmation, ctrl('n'), "Escape"},
      {"confirmation", confirmation, ch('q'), ""},
      {"confirmation", confirmation, k(Home), ""},
      // The name prompt: every character is text, whatever is held.
      {"prompt", prompt, k(Backspace), "TextInput(backspace)"},
      {"prompt", prompt, k(Enter), "TextInput(enter)"},
      {"prompt", prompt, ch('q'), "TextInput('q')"},
      {"prompt", prompt, ch('Q'), "TextInput('Q')"},
      {"prompt", prompt, ctrl('c'), "TextInput('c')"},
      {"prompt", prompt, k(Left), ""},
      {"prompt", prompt, k(Tab), ""},
      // Search input.
      {"search", search, k(Backspace), "SearchBackspace"},
      {"search", search, k(Enter), "SearchSubmit"},
      {"search", search, ch('q'), "SearchChar('q')"},
      {"search", search, ch('g'), "SearchChar('g')"},
      {"search", search, k(Up), ""},
      {"search", search, k(Tab), ""},
      {"search", search, ctrl('c'), "Quit"},
      {"search", search, k(Left, M::Shift), "StepDivider(left)"},
      // The editor in insert mode.
      {"insert", insert, k(Enter, M::Control), "Composer(submit)"},
      {"insert", insert, ctrl('s'), "Composer(submit)"},
      {"insert", insert, ctrl('c'), "Composer(cancel)"},
      {"insert", insert, ctrl('u'), "Composer(move, ten-lines-up)"},
      {"insert", insert, ctrl('d'), "Composer(move, ten-lines-down)"},
      {"insert", insert, ctrl('x'), ""},
      {"insert", insert, ctrl('h'), ""},
      {"insert", insert, k(Tab), "Composer(switch-field)"},
      {"insert", insert, k(BackTab, M::Shift), "Composer(switch-field)"},
      {"insert", insert, k(Enter), "Composer(split-line)"},
      {"insert", insert, k(Backspace), "Composer(delete-backward)"},
      {"insert", insert, k(Delete), "Composer(delete-forward)"},
      {"insert", insert, k(Left), "Composer(move)"},
      {"insert", insert, k(Right, M::Shift), "Composer(move, right)"},
      {"insert", insert, k(Up), "Composer(move, up)"},
      {"insert", insert, k(Down), "Composer(move, down)"},
      {"insert", insert, k(Home), "Composer(move, line-start)"},
      {"insert", insert, k(End), "Composer(move, line-end)"},
      {"insert", insert, ch('h'), "Composer(insert-char, 0, 'h')"},
      {"insert", insert, ch('G'), "Composer(insert-char, 0, 'G')"},
      {"insert", insert, ch(U'é'), "Composer(insert-char, 0, 'é')"},
      {"insert", insert, k(PageUp), ""},
      {"insert", insert, tui::function_key(2), ""},
      // The editor in normal mode.
      {"normal", normal, k(Enter, M::Control), ""},
      {"normal", normal, ctrl('s'), "Composer(submit)"},
      {"normal", normal, ctrl('c'), "Composer(cancel)"},
      {"normal", normal, ctrl('u'), "Composer(move, ten-lines-up)"},
      {"normal", normal, ctrl('d'), "Composer(move, ten-lines-down)"},
      {"normal", normal, ctrl('q'), ""},
      {"normal", normal, k(Tab), "Composer(switch-field)"},
      {"normal", normal, k(BackTab, M::Shift), "Composer(switch-field)"},
      {"normal", normal, k(Enter), "Composer(submit)"},
      {"normal", normal, k(Backspace), ""},
      {"normal", normal, k(Delete), "Composer(delete-forward)"},
      {"normal", normal, k(Left), "Composer(move)"},
      {"normal", normal, k(Right), "Composer(move, right)"},
      {"normal", normal, k(Up), "Composer(move, up)"},
      {"normal", normal, k(Down), "Composer(move, down)"},
      {"normal", normal, k(Home), "Composer(move, line-start)"},
      {"normal", normal, k(End), "Composer(move, line-end)"},
      {"normal", normal, ch('h'), "Composer(move)"},
      {"normal", normal, ch('j'), "Composer(move, down)"},
      {"normal", normal, ch('k'), "Composer(move, up)"},
      {"normal", normal, ch('l'), "Composer(move, right)"},
      {"normal", normal, ch('0'), "Composer(move, line-start)"},
      {"normal", normal, ch('$'), "Composer(move, line-end)"},
      {"normal", normal, ch('w'), "Composer(move, next-word)"},
      {"normal", normal, ch('b'), "Composer(move, previous-word)"},
      {"normal", normal, ch('G'), "Composer(move, last-line-end)"},
      {"normal", normal, ch('g'), "Composer(first-line-prefix)"},
      {"normal", normal, ch('i'), "Composer(enter-insert)"},
      {"normal", normal, ch('a'), "Composer(enter-insert, after-cursor)"},
      {"normal", normal, ch('I'), "Composer(enter-insert, line-start)"},
      {"normal", normal, ch('A'), "Composer(enter-insert, line-end)"},
      {"normal", normal, ch('o'), "Composer(open-line-below)"},
      {"normal", normal, ch('O'), "Composer(open-line-above)"},
      {"normal", normal, ch('x'), "Composer(delete-forward)"},
      {"normal", normal, ch('D'), "Composer(delete-to-line-end)"},
      {"normal", normal, ch('d'), "Composer(delete-line-prefix)"},
      {"normal", normal, ch('q'), "Composer(cancel)"},
      {"normal", normal, ch('z'), ""},
      {"normal", normal, ch('1'), ""},
      // Esc: the editor's own, unless something above the editor is open.
      {"insert", insert, k(Esc), "Composer(leave-insert)"},
      {"insert", insert, repeated(k(Esc)), "Composer(leave-insert)"},
      {"insert", insert, k(Esc, M::Control), "Composer(leave-insert)"},
      {"normal", normal, k(Esc), "Composer(cancel)"},
      {"insert+palette", insert_palette, k(Esc), "Escape"},
      {"insert+prompt", insert_prompt, k(Esc), "Escape"},
      {"normal+confirmation", normal_confirmation, k(Esc), "Escape"},
      {"palette", palette, k(Esc), "Escape"},
      {"search", search, k(Esc), "Escape"},
      {"no overlay", with_gx(), k(Esc), "Escape"},
      // What is open above the editor takes its keys first.
      {"insert+palette", insert_palette, ch('q'), "Escape"},
      {"insert+prompt", insert_prompt, ch('q'), "TextInput('q')"},
      {"normal+confirmation", normal_confirmation, ch('y'), "Confirm"},
      // Repeats act as presses.
      {"palette", palette, repeated(ch('j')), "Motion(down)"},
      {"insert", insert, repeated(ch('a')), "Composer(insert-char, 0, 'a')"},
  };
}

TEST(KeyInput, OverlaysTakeTheKeyboardAndDropHalfTypedBindings) {
  for (const auto& c : overlay_cases()) {
    PendingKeys pending;
    // The key is pushed directly, because an overlay would not let it start a binding through the
    // normal call. With `g` waiting, an `x` that still reached the bindings would complete `gx`
    // and give Quit; the table expects nothing from it in the palette and a deletion in the
    // editor's normal mode.
    pending.push(ch('g'));
    EXPECT_EQ(mapped(c.event, c.context, pending), c.expected) << c.name << ": " << key_text(c.event);
    // Checked for keys that give no action too: a key the overlay ignores still drops what was
    // waiting.
    EXPECT_TRUE(pending.keys.empty()) << c.name << ": " << key_text(c.event);
  }
}

// ---- Built-in keys ------------------------------------------------------------------------------

struct BuiltIn {
  Key event;
  std::string expected;
};

// The table is built once, on the first call, and returned by reference, so both passes of the
// test below compare against the same expectations. Capitals are keys of their own here and are
// not folded to small letters: `q` quits while `Q` gives nothing, and `d` opens a diff target
// while `D` discards.
const std::vector<BuiltIn>& built_in_cases() {
  static const std::vector<BuiltIn> cases = {
      {k(Enter), "Activate"},
      {k(Left), "Motion(left)"},
      {k(Right), "Motion(right)"},
      {k(Up), "Motion(up)"},
      {ch('k'), "Motion(up)"},
      {k(Down), "Motion(down)"},
      {ch('j'), "Motion(down)"},
      {k(Tab), "CycleRoute(next)"},
      {k(BackTab, M::Shift), "CycleRoute(previous)"},
      {ch(' '), "ToggleSelectionItem"},
      {ch(','), "Context(previous)"},
      {ch('.'), "Context(next)"},
      {ch('/'), "SearchOpen"},
      {ch('0'), "Digit(0)"},
      {ch('1'), "Digit(1)"},
      {ch('2'), "Digit(2)"},
      {ch('3'), "Digit(3)"},
      {ch('4'), "Digit(4)"},
      {ch('5'), "Digit(5)"},
      {ch('6'), "Digit(6)"},
      {ch('7'), "Digit(7)"},
      {ch('8'), "Digit(8)"},
      {ch('9'), "Digit(9)"},
      {ch('?'), "TogglePalette"},
      {ch('A'), "Amend"},
      {ch('C'), "Operation(continue)"},
      {ch('D'), "Discard"},
      {ch('F'), "ForceWithLease"},
      {ch('G'), "Motion(bottom)"},
      {ch('H'), "Motion(screen-top)"},
      {ch('I'), "InteractiveCredentials"},
      {ch('L'), "Motion(screen-bottom)"},
      {ch('M'), "Motion(screen-middle)"},
      {ch('N'), "SearchStep(previous)"},
      {ch('P'), "Push"},
      {ch('S'), "Operation(skip)"},
      {ch('T'), "PreviousRouteChord"},
      {ch('X'), "Operation(abort)"},
      {ch('['), "Hunk(previous)"},
      {ch(']'), "Hunk(next)"},
      {ch('a'), "Context(create)"},
      {ch('c'), "Commit"},
      {ch('d'), "OpenDiffTarget"},
      {ch('e'), "Context(apply)"},
      {ch('f'), "Fetch"},
      {ch('g'), "GotoPrefix"},
      {ch('h'), "CollapseOrExpand(left)"},
      {ch('i'), "ToggleDiffLayout"},
      {ch('l'), "CollapseOrExpand(right)"},
      {ch('n'), "SearchStep(next)"},
      {ch('o'), "ToggleWholeFile"},
      {ch('p'), "Pull"},
      {ch('q'), "Quit"},
      {ch('r'), "Refresh"},
      {ch('s'), "Stage"},
      {ch('t'), "Trust"},
      {ch('v'), "ToggleVisual"},
      {ch('w'), "ToggleWhitespace"},
      {ch('x'), "Context(delete)"},
      {ch('y'), "CopyIdentity"},
      {ch('z'), "ToggleWordWrap"},
      // Alt is never looked at; Shift on a character that is not a letter is not either.
      {ch('q', M::Alt), "Quit"},
      {ch('?', M::Shift), "TogglePalette"},
      {k(Down, M::Alt), "Motion(down)"},
      // Shift with Left or Right steps the divider.
      {k(Left, M::Shift), "StepDivider(left)"},
      {k(Right, M::Shift), "StepDivider(right)"},
      // With Ctrl only the Ctrl table counts.
      {ctrl('c'), "Quit"},
      {ctrl('z'), "Suspend"},
      {ctrl('u'), "Motion(page-up)"},
      {ctrl('d'), "Motion(page-down)"},
      {ctrl('h'), "NavigatePane(left)"},
      {ctrl('j'), "NavigatePane(down)"},
      {ctrl('k'), "NavigatePane(up)"},
      {ctrl('l'), "NavigatePane(right)"},
      {ctrl_shift('h'), "ResizePane(left)"},
      {ctrl_shift('j'), "ResizePane(down)"},
      {ctrl_shift('k'), "ResizePane(up)"},
      {ctrl_shift('l'), "ResizePane(right)"},
      {ctrl('x'), ""},
      {ctrl('q'), ""},
      {k(Enter, M::Control), ""},
      {k(Left, M::Control), ""},
      {k(Left, M::Control | M::Shift), ""},
      // No built-in meaning.
      {k(Home), ""},
      {k(End), ""},
      {k(PageUp), ""},
      {k(PageDown), ""},
      {k(Delete), ""},
      {k(Insert), ""},
      {k(Backspace), ""},
      {k(Null), ""},
      {tui::function_key(1), ""},
      {tui::function_key(12), ""},
      {ch('b'), ""},
      {ch('Q'), ""},
      {ch(U'é'), ""},
      // Repeats act as presses; releases give nothing.
      {repeated(ch('j')), "Motion(down)"},
      {released(ch('q')), ""},
      {released(k(Enter)), ""},
      {released(ctrl('c')), ""},
  };
  return cases;
}

// The same answers with no bindings and through the binding step when nothing is bound to the key.
TEST(KeyInput, BuiltInKeys) {
  // F5 does not occur in the table, so this binding can never match a case. It only makes the list
  // non-empty, and an answer that changes in the second pass points to the binding step.
  const std::vector<config::KeyBinding> unrelated = {binding("<F5>", "app.quit")};
  for (const InputContext& context : {plain(), InputContext{.bindings = unrelated}}) {
    SCOPED_TRACE(context.bindings.empty() ? "no bindings" : "a binding for F5");
    for (const auto& c : built_in_cases()) {
      // Starting empty matters for `g`: no binding here begins with it, so it must give GotoPrefix
      // at once. With `gx` bound it would be held back instead.
      PendingKeys pending;
      EXPECT_EQ(mapped(c.event, context, pending), c.expected) << key_text(c.event);
      // Nothing may be left waiting, not even after a release or a key without meaning, or the
      // next key typed would be read as part of a sequence.
      EXPECT_TRUE(pending.keys.empty()) << key_text(c.event);
    }
  }
}

// ---- Bindings -----------------------------------------------------------------------------------

struct Step {
  Key event;
  std::string expected;
  // The number of keys still waiting once the event is handled. It separates two cases that both
  // give no action: with 1 the key was kept as the start of a binding, with 0 it was used up or
  // ignored.
  std::size_t pending_after;
};

// Plays the steps as one typing session: a single PendingKeys runs through all of them, so each
// step depends on those before it. Mismatches do not stop the run, so after a failure the later
// ones may merely follow from the first.
void play(const InputContext& context, const std::vector<Step>& steps) {
  PendingKeys pending;
  for (const auto& s : steps) {
    EXPECT_EQ(mapped(s.event, context, pending), s.expected) << key_text(s.event);
    EXPECT_EQ(pending.keys.size(), s.pending_after) << key_text(s.event);
  }
}

TEST(KeyInput, MultiKeyBindings) {
  {
    SCOPED_TRACE("the bound keys");
    // `g` alone is only the start of `gx`, so it gives nothing and waits. `x` completes the
    // binding, which gives the action and empties the list.
    play(with_gx(), {{ch('g'), "", 1}, {ch('x'), "Quit", 0}});
  }
  {
    SCOPED_TRACE("a failed match drops the keys before and handles the last alone");
    // `gk` starts no binding, so `g` is lost without giving its GotoPrefix and `k` moves up. In
    // `gg` the first `g` is lost the same way, and the second is handled as a built-in key rather
    // than kept as a new start. That is why 0 keys wait after it and the following `x` deletes
    // instead of completing `gx`.
    play(with_gx(), {{ch('g'), "", 1}, {ch('k'), "Motion(up)", 0}, {ch('g'), "", 1}, {ch('g'), "GotoPrefix", 0},
                     {ch('x'), "Context(delete)", 0}});
  }
  {
    SCOPED_TRACE("a release leaves the keys; a repeat counts as a press");
    // Terminals that report releases send one for `g` before or after `x` is pressed. If a release
    // cleared or extended the waiting keys, `gx` could not be typed there.
    play(with_gx(), {{repeated(ch('g')), "", 1}, {released(ch('g')), "", 1}, {released(ch('x')), "", 1},
                     {repeated(ch('x')), "Quit", 0}});
  }
  {
    SCOPED_TRACE("Esc clears them");
    // Esc still gives its own action while it clears, and the `x` after it is handled as if `g`
    // had never been typed.
    play(with_gx(), {{ch('g'), "", 1}, {k(Esc), "Escape", 0}, {ch('x'), "Context(delete)", 0}});
  }
}

TEST(KeyInput, AnOverlayOpeningClearsPendingKeys) {
  PendingKeys pending;
  // Here `g` is held through the normal call, with nothing open, as it would be when a user stops
  // halfway through `gx`.
  EXPECT_EQ(mapped(ch('g'), with_gx(), pending), "");
  InputContext palette = with_gx();
  palette.palette_open = true;
  // Setting the flag touches no waiting key by itself; they are dropped when the first key is
  // handled with the palette open. `j` serves for this because it has a meaning in the palette and
  // is not part of the binding.
  EXPECT_EQ(mapped(ch('j'), palette, pending), "Motion(down)");
  EXPECT_TRUE(pending.keys.empty());
  // With the palette closed again, a surviving `g` would turn this `x` into Quit.
  EXPECT_EQ(mapped(ch('x'), with_gx(), pending), "Context(delete)");
}

// Keys are compared as bindings name them: a capital is its small letter with Shift, Shift+Tab is
// BackTab; any other Shift reported with a character counts.
TEST(KeyInput, BindingsMatchKeysAsNamed) {
  // One binding for each way in which Shift can matter: a symbol, a capital, Tab, and a letter
  // with Ctrl.
  const std::vector<config::KeyBinding> bindings = {binding("?", "repository.refresh"), binding("Z", "app.suspend"),
                                                    binding("<S-Tab>", "diff.next-hunk"),
                                                    binding("<C-x>", "clipboard.copy")};
  const InputContext context{.bindings = bindings};
  // The three forms of `Z` (capital with Shift, capital without, small letter with Shift) must all
  // find the one binding, while a plain `z` must not. `?` reported with Shift is not the `?` of
  // the binding, so it goes on to the built-in keys, which disregard that Shift and give
  // TogglePalette instead of Refresh. Ctrl+Shift+X misses <C-x> in the same way, but has no
  // built-in meaning to fall back on.
  struct Case {
    Key event;
    std::string expected;
  } cases[] = {
      {ch('?'), "Refresh"},
      {ch('?', M::Shift), "TogglePalette"},  // not the binding: the built-in key
      {ch('Z'), "Suspend"},
      {tui::char_key(U'Z'), "Suspend"},
      {tui::char_key(U'z', M::Shift), "Suspend"},
      {ch('z'), "ToggleWordWrap"},
      {k(BackTab, M::Shift), "Hunk(next)"},
      {k(BackTab), "Hunk(next)"},
      {k(Tab, M::Shift), "Hunk(next)"},
      {k(Tab), "CycleRoute(next)"},
      {ctrl('x'), "CopyIdentity"},
      {ctrl_shift('x'), ""},
  };
  for (const auto& c : cases) {
    // New for each case, so that no key can be joined to the one before it.
    PendingKeys pending;
    EXPECT_EQ(mapped(c.event, context, pending), c.expected) << key_text(c.event);
  }
  // Without bindings `Z` has no built-in meaning.
  PendingKeys pending;
  EXPECT_EQ(mapped(ch('Z'), plain(), pending), "");
}

// Lists the configuration loader would refuse, built by hand: the matcher's own rules.
TEST(KeyInput, MatchingOrder) {
  auto typed = [](std::string_view text) { return config::parse_key_sequence(text).value(); };
  // Puts the kind of match and its action into one string. The action is read only for an exact
  // match.
  auto text = [](const KeyMatch& m) {
    switch (m.kind) {
      case KeyMatchKind::Exact: return "exact " + app::describe(*m.action);
      case KeyMatchKind::Prefix: return std::string("prefix");
      case KeyMatchKind::NoMatch: return std::string("none");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is added and not handled.
    return std::string();
  };
  // Two bindings share the keys `gx` but have different actions, so the answer shows which of them
  // wins.
  const std::vector<config::KeyBinding> twice = {binding("gx", "app.quit"), binding("gx", "repository.refresh"),
                                                 binding("gy", "app.quit")};
  // The later binding in the list wins: Refresh comes second, Quit first.
  EXPECT_EQ(text(match_key_sequence(twice, typed("gx"))), "exact Refresh");
  // `g` begins all three bindings and equals none of them, so the matcher asks for more keys.
  EXPECT_EQ(text(match_key_sequence(twice, typed("g"))), "prefix");
  EXPECT_EQ(text(match_key_sequence(twice, typed("gz"))), "none");
  // Typing past the end of a binding is no match: `gxy` begins with the bound `gx`, but no binding
  // is that long.
  EXPECT_EQ(text(match_key_sequence(twice, typed("gxy"))), "none");

  // Here `g` is a whole binding and also the start of `gx`. The exact match takes precedence over
  // waiting for more keys.
  const std::vector<config::KeyBinding> nested = {binding("g", "repository.refresh"), binding("gx", "app.quit")};
  EXPECT_EQ(text(match_key_sequence(nested, typed("g"))), "exact Refresh");
  PendingKeys pending;
  // The same list through the full key handling. `g` acts at once and nothing is kept, so with
  // such a list `gx` can't be completed by typing `g` and then `x`.
  EXPECT_EQ(mapped(ch('g'), InputContext{.bindings = nested}, pending), "Refresh");
  EXPECT_TRUE(pending.keys.empty());
}

TEST(KeyInput, PendingKeysExpireAfterTenIdleTicks) {
  PendingKeys pending;
  // A tick with no key waiting must not be counted. Otherwise idle time before the first key would
  // use up part of its ten ticks.
  pending.tick();
  EXPECT_EQ(pending.idle_ticks, 0);  // nothing to expire
  pending.push(ch('g'));
  // Nine ticks are one short of the limit, so the key must still be there.
  for (int i = 0; i < 9; ++i) pending.tick();
  EXPECT_EQ(pending.keys.size(), 1u);
  pending.push(ch('g'));  // a change restarts the count
  // Without the restart, the first of these ticks would be the tenth since the first `g` and would
  // clear the list. With it, both keys outlast another nine.
  for (int i = 0; i < 9; ++i) pending.tick();
  EXPECT_EQ(pending.keys.size(), 2u);
  // The tenth tick since the last change drops all waiting keys together, not only the oldest. The
  // count returns to 0, so the next key typed gets its full ten ticks.
  pending.tick();
  EXPECT_TRUE(pending.keys.empty());
  EXPECT_EQ(pending.idle_ticks, 0);
}

// Every bindable name, through its keymap kind, to the application action.
TEST(KeyInput, KeymapActionsBecomeApplicationActions) {
  // Several names lead to one action, as pane.next and route.next do, so the values are not
  // unique. Some names also differ from the pane they reach: route.detail focuses the preview and
  // route.repository the context.
  const std::map<std::string_view, std::string> expected = {
      {"motion.up", "Motion(up)"},
      {"motion.down", "Motion(down)"},
      {"motion.left", "Motion(left)"},
      {"motion.right", "Motion(right)"},
      {"motion.top", "Motion(top)"},
      {"motion.bottom", "Motion(bottom)"},
      {"motion.screen-top", "Motion(screen-top)"},
      {"motion.screen-middle", "Motion(screen-middle)"},
      {"motion.screen-bottom", "Motion(screen-bottom)"},
      {"motion.page-up", "Motion(page-up)"},
      {"motion.page-down", "Motion(page-down)"},
      {"pane.next", "CycleRoute(next)"},
      {"route.next", "CycleRoute(next)"},
      {"pane.previous", "CycleRoute(previous)"},
      {"route.previous", "CycleRoute(previous)"},
      {"route.changes", "FocusPane(changes)"},
      {"pane.focus-changes", "FocusPane(changes)"},
      {"route.detail", "FocusPane(preview)"},
      {"pane.focus-preview", "FocusPane(preview)"},
      {"route.history", "FocusPane(history)"},
      {"pane.focus-history", "FocusPane(history)"},
      {"route.repository", "FocusPane(context)"},
      {"pane.focus-context", "FocusPane(context)"},
      {"pane.navigate-left", "NavigatePane(left)"},
      {"pane.navigate-down", "NavigatePane(down)"},
      {"pane.navigate-up", "NavigatePane(up)"},
      {"pane.navigate-right", "NavigatePane(right)"},
      {"pane.resize-left", "ResizePane(left)"},
      {"pane.resize-down", "ResizePane(down)"},
      {"pane.resize-up", "ResizePane(up)"},
      {"pane.resize-right", "ResizePane(right)"},
      {"context.next", "Context(next)"},
      {"context.previous", "Context(previous)"},
      {"context.create", "Context(create)"},
      {"context.delete", "Context(delete)"},
      {"context.apply", "Context(apply)"},
      {"operation.continue", "Operation(continue)"},
      {"operation.abort", "Operation(abort)"},
      {"operation.skip", "Operation(skip)"},
      {"selection.activate", "Activate"},
      {"selection.visual", "ToggleVisual"},
      {"selection.toggle", "ToggleSelectionItem"},
      {"selection.mutate", "Stage"},
      {"mutation.discard", "Discard"},
      {"mutation.commit", "Commit"},
      {"mutation.amend", "Amend"},
      {"sync.fetch", "Fetch"},
      {"sync.pull", "Pull"},
      {"sync.push", "Push"},
      {"sync.force-push", "ForceWithLease"},
      {"sync.interactive-credentials", "InteractiveCredentials"},
      {"diff.open-or-switch", "OpenDiffTarget"},
      {"diff.toggle-layout", "ToggleDiffLayout"},
      {"diff.toggle-whole-file", "ToggleWholeFile"},
      {"diff.toggle-whitespace", "ToggleWhitespace"},
      {"diff.toggle-word-wrap", "ToggleWordWrap"},
      {"diff.next-hunk", "Hunk(next)"},
      {"diff.previous-hunk", "Hunk(previous)"},
      {"repository.refresh", "Refresh"},
      {"search.open", "SearchOpen"},
      {"search.next", "SearchStep(next)"},
      {"search.previous", "SearchStep(previous)"},
      {"palette.open", "TogglePalette"},
      {"clipboard.copy", "CopyIdentity"},
      {"app.escape", "Escape"},
      {"app.quit", "Quit"},
      {"app.suspend", "Suspend"},
  };
  // The loop below looks up each bindable name in this map, so it would not notice an entry here
  // that is no longer bindable. Comparing the sizes first catches that. A new bindable action
  // therefore needs a line in the map as well.
  ASSERT_EQ(expected.size(), config::kBindableActionCount);
  for (const auto& bindable : config::bindable_actions()) {
    auto want = expected.find(bindable.name);
    // This must stop the test, since the next statement reads through the iterator and the end of
    // a map has no element to read.
    ASSERT_NE(want, expected.end()) << bindable.name;
    EXPECT_EQ(app::describe(keymap_to_action(bindable.action)), want->second) << bindable.name;
  }
  // Route, hunk and search steps read only the lowest bit of the parameter.
  using config::KeymapKind;
  // 3 and 255 are odd, so their lowest bit is 1, which means previous; 2 is even, so its bit is 0,
  // which means next. The larger values show that the other bits are dropped and that the number
  // is not compared with 1 as a whole.
  EXPECT_EQ(app::describe(keymap_to_action({KeymapKind::CycleRoute, 3})), "CycleRoute(previous)");
  EXPECT_EQ(app::describe(keymap_to_action({KeymapKind::Hunk, 2})), "Hunk(next)");
  EXPECT_EQ(app::describe(keymap_to_action({KeymapKind::SearchStep, 255})), "SearchStep(previous)");
}

// From the terminal's bytes to the action: the combinations only the keys-by-code forms carry.
TEST(KeyInput, DecodedBytesToActions) {
  // Control bytes arrive without a modifier field: 0x08 is read as Ctrl+H and 0x0a as Ctrl+J, not
  // as Backspace and Enter, which are 0x7f and 0x0d. In the longer forms the modifier is sent as 1
  // plus its bits, with Shift as 1 and Ctrl as 4. So `104;6` is `h` with Ctrl and Shift, and
  // `13;5` is Enter with Ctrl. The form with 72 names the capital `H` and must still resize the
  // pane as the small letter does.
  struct Case {
    std::string bytes;
    // The editor's mode decides what a byte means: Enter with Ctrl submits in insert mode, while
    // the built-in keys give it no action when the editor is closed.
    ComposerMode composer;
    std::string expected;
  } cases[] = {
      {"\x08", ComposerMode::Closed, "NavigatePane(left)"},
      {"\x0a", ComposerMode::Closed, "NavigatePane(down)"},
      {"\x1b[104;6u", ComposerMode::Closed, "ResizePane(left)"},
      {"\x1b[27;6;72~", ComposerMode::Closed, "ResizePane(left)"},
      {"\x1b[13;5u", ComposerMode::Insert, "Composer(submit)"},
      {"\x0d", ComposerMode::Insert, "Composer(split-line)"},
      {"\x13", ComposerMode::Insert, "Composer(submit)"},
      {"\x7f", ComposerMode::Insert, "Composer(delete-backward)"},
      {"G", ComposerMode::Closed, "Motion(bottom)"},
  };
  for (const auto& c : cases) {
    auto events = terminal::decode_all(c.bytes);
    // Each string must decode to exactly one event. An escape sequence split into Esc and loose
    // characters would fail here, and an empty result must stop the test before the first event is
    // read.
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(c.bytes);
    InputContext context;
    context.composer = c.composer;
    PendingKeys pending;
    // std::get throws if the decoder delivered something other than a key, so another kind of
    // event fails the test and is not compared.
    EXPECT_EQ(mapped(std::get<Key>(events[0]), context, pending), c.expected) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace ovix::input
