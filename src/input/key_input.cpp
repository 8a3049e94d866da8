/*
 * Turns key events into actions through constant tables that pair a key with a small function
 * making the action. map_key_event is the way in: it picks one step by what is open, and that step
 * either answers by itself or looks the key up by binary search. With bindings in force and
 * nothing taking the keyboard, keys gather in the caller's PendingKeys until match_key_sequence
 * finds a whole binding or gives up. PendingKeys is the only state kept between calls, so the
 * caller must pass the same one for successive keys. The tables are checked at compile time for
 * size and order, which the lookups depend on.
 */
#include "input/key_input.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>

namespace ovix::input {

namespace {

using app::Action;
using tui::Key;
using tui::KeyCode;
using tui::KeyModifiers;
using act = app::Action;
namespace cmp = app::composer;

// ---- Keymap kinds -------------------------------------------------------------------------------

template <class Payload, class Parameter, bool LowestBit>
Action make_bound(std::uint8_t parameter) {
  // A payload without fields: the parameter byte of the binding is ignored.
  if constexpr (std::is_void_v<Parameter>) {
    return Action{Payload{}};
  } else {
    // With LowestBit a byte of 2 gives value 0 and 3 gives value 1, so a step is one of two values
    // whatever byte was bound. Otherwise the byte is cast as it stands and must already be a value
    // of Parameter.
    return Action{Payload{static_cast<Parameter>(LowestBit ? parameter & 1u : parameter)}};
  }
}

// The tag is there for the compile-time check in kinds_in_order; at run time keymap_to_action
// needs only make.
struct KindRow {
  config::KeymapKind kind;
  std::uint8_t tag;  // of the action made
  Action (*make)(std::uint8_t parameter);
};

// Takes tag and maker from the same Payload, so a row cannot be checked as one action and make
// another.
template <class Payload, class Parameter = void, bool LowestBit = false>
constexpr KindRow kind_row(config::KeymapKind kind) {
  return {kind, app::tag_of<Payload>, &make_bound<Payload, Parameter, LowestBit>};
}

using config::KeymapKind;
// keymap_to_action uses the kind's number as the index here, so a new KeymapKind needs its row at
// the same position. The second template argument is the type the parameter byte is cast to, and
// true marks the steps that read only its lowest bit.
constexpr std::array kKindRows = {
    kind_row<act::Motion, app::MotionKind>(KeymapKind::Motion),
    kind_row<act::CycleRoute, app::Step, true>(KeymapKind::CycleRoute),
    kind_row<act::FocusPane, app::Pane>(KeymapKind::FocusPane),
    kind_row<act::NavigatePane, app::Direction>(KeymapKind::NavigatePane),
    kind_row<act::ResizePane, app::Direction>(KeymapKind::ResizePane),
    kind_row<act::Context, app::ContextCommand>(KeymapKind::Context),
    kind_row<act::Operation, git::repository::OperationAction>(KeymapKind::Operation),
    kind_row<act::Activate>(KeymapKind::Activate),
    kind_row<act::ToggleVisual>(KeymapKind::ToggleVisual),
    kind_row<act::ToggleSelectionItem>(KeymapKind::ToggleSelectionItem),
    kind_row<act::Stage>(KeymapKind::Stage),
    kind_row<act::Discard>(KeymapKind::Discard),
    kind_row<act::Commit>(KeymapKind::Commit),
    kind_row<act::Amend>(KeymapKind::Amend),
    kind_row<act::Fetch>(KeymapKind::Fetch),
    kind_row<act::Pull>(KeymapKind::Pull),
    kind_row<act::Push>(KeymapKind::Push),
    kind_row<act::ForceWithLease>(KeymapKind::ForceWithLease),
    kind_row<act::InteractiveCredentials>(KeymapKind::InteractiveCredentials),
    kind_row<act::OpenDiffTarget>(KeymapKind::OpenDiffTarget),
    kind_row<act::ToggleDiffLayout>(KeymapKind::ToggleDiffLayout),
    kind_row<act::ToggleWholeFile>(KeymapKind::ToggleWholeFile),
    kind_row<act::ToggleWhitespace>(KeymapKind::ToggleWhitespace),
    kind_row<act::ToggleWordWrap>(KeymapKind::ToggleWordWrap),
    kind_row<act::Hunk, app::Step, true>(KeymapKind::Hunk),
    kind_row<act::Refresh>(KeymapKind::Refresh),
    kind_row<act::SearchOpen>(KeymapKind::SearchOpen),
    kind_row<act::SearchStep, app::Step, true>(KeymapKind::SearchStep),
    kind_row<act::TogglePalette>(KeymapKind::TogglePalette),
    kind_row<act::CopyIdentity>(KeymapKind::CopyIdentity),
    kind_row<act::Escape>(KeymapKind::Escape),
    kind_row<act::Quit>(KeymapKind::Quit),
    kind_row<act::Suspend>(KeymapKind::Suspend),
};

constexpr bool kinds_in_order() {
  for (std::size_t i = 0; i < kKindRows.size(); ++i) {
    if (static_cast<std::size_t>(kKindRows[i].kind) != i) return false;
    // Keeps actions above the user range out of reach of a user's binding.
    if (kKindRows[i].tag > Action::kLastUserTag) return false;
  }
  return true;
}
// Needed beside kinds_in_order, which would also accept a table that lacks its last rows.
static_assert(kKindRows.size() == config::kKeymapKindCount);
static_assert(kinds_in_order(), "one row per keymap kind, in kind order, each making a user action");

// ---- Key tables ---------------------------------------------------------------------------------

// Makes a row's action; the character is the key's own (for digits and typed text).
using Make = Action (*)(char32_t character);

// The fields are template arguments, so a row with fixed values is still a plain function pointer
// and can sit in a constexpr table. The key's character is ignored.
template <class Payload, auto... Fields>
Action make(char32_t) {
  return Action{Payload{Fields...}};
}

// U'7' - U'0' gives 7. Only the rows for U'0' to U'9' use this, so the result stays within 0 to 9.
Action digit(char32_t c) { return Action{act::Digit{static_cast<std::uint8_t>(c - U'0')}}; }

// Parameter holds what the operation needs besides itself, such as a motion or an insert position,
// and is 0 where it needs nothing. The last field, the character, is filled only by insert_char.
template <cmp::ComposerOperation Operation, auto Parameter = 0>
Action edit(char32_t) {
  return Action{act::Composer{cmp::ComposerCommand{Operation, static_cast<std::uint8_t>(Parameter), 0}}};
}
template <cmp::ComposerMotion Motion>
Action move(char32_t c) {
  return edit<cmp::ComposerOperation::Move, Motion>(c);
}
// Stands in no table: editor_key calls it directly for whatever character is typed in insert mode.
Action insert_char(char32_t c) {
  return Action{act::Composer{cmp::ComposerCommand{cmp::ComposerOperation::InsertChar, 0, c}}};
}

template <app::MotionKind Kind>
Action motion(char32_t c) {
  return make<act::Motion, Kind>(c);
}

// A key and what it gives; for Char rows the character, else 0. Tables are sorted by code, then
// character, so a lookup is a binary search and a repeated key cannot hide.
struct KeyRow {
  KeyCode code;
  char32_t character;
  Make make;
};
// A key with two meanings: insert and normal mode in the editor, without and with Shift under
// Ctrl. A null column gives nothing.
struct PairRow {
  KeyCode code;
  char32_t character;
  Make first;
  Make second;
};

constexpr KeyRow row(KeyCode code, Make make) { return {code, 0, make}; }
constexpr KeyRow row(char32_t c, Make make) { return {KeyCode::Char, c, make}; }
constexpr PairRow row(KeyCode code, Make first, Make second) { return {code, 0, first, second}; }
constexpr PairRow row(char32_t c, Make first, Make second) { return {KeyCode::Char, c, first, second}; }

// Orders by code first, in the numeric order of KeyCode, so the rows of a table must follow that
// order too. The character counts only between equal codes. Being a template, it compares two rows
// as well as a row with the probe of find.
template <class A, class B>
constexpr bool before(const A& a, const B& b) {
  return a.code != b.code ? a.code < b.code : a.character < b.character;
}
template <class Row, std::size_t N>
constexpr bool strictly_sorted(const std::array<Row, N>& rows) {
  for (std::size_t i = 1; i < N; ++i) {
    // Equal neighbours fail as well, so a key listed twice stops the build instead of leaving one
    // of its rows unreachable.
    if (!before(rows[i - 1], rows[i])) return false;
  }
  return true;
}

using enum KeyCode;
using MK = app::MotionKind;
using Op = cmp::ComposerOperation;
using CM = cmp::ComposerMotion;

// While the palette is open.
constexpr std::array kPaletteKeys = {
    row(Enter, make<act::Activate>),   row(Up, motion<MK::Up>),      row(Down, motion<MK::Down>),
    row(Home, motion<MK::Top>),        row(End, motion<MK::Bottom>), row(U'?', make<act::Escape>),
    row(U'G', motion<MK::Bottom>),     row(U'g', motion<MK::Top>),   row(U'j', motion<MK::Down>),
    row(U'k', motion<MK::Up>),         row(U'q', make<act::Escape>),
};
// The number must be changed together with the table; it makes a row lost or added by accident a
// compile error. The same holds for the other tables.
static_assert(kPaletteKeys.size() == 11 && strictly_sorted(kPaletteKeys));

// While a confirmation is open.
constexpr std::array kConfirmationKeys = {
    row(Enter, make<act::Confirm>),   row(Up, motion<MK::Up>),   row(Down, motion<MK::Down>),
    row(U'G', motion<MK::Bottom>),    row(U'g', make<act::GotoPrefix>), row(U'j', motion<MK::Down>),
    row(U'k', motion<MK::Up>),        row(U'n', make<act::Escape>),     row(U'y', make<act::Confirm>),
};
// Here g gives GotoPrefix, while in the palette g moves to the top at once.
static_assert(kConfirmationKeys.size() == 9 && strictly_sorted(kConfirmationKeys));

// The editor with Ctrl held: insert mode, normal mode.
constexpr std::array kEditorCtrlKeys = {
    row(Enter, edit<Op::Submit>, nullptr),
    row(U'c', edit<Op::Cancel>, edit<Op::Cancel>),
    row(U'd', move<CM::TenLinesDown>, move<CM::TenLinesDown>),
    row(U's', edit<Op::Submit>, edit<Op::Submit>),
    row(U'u', move<CM::TenLinesUp>, move<CM::TenLinesUp>),
};
// Ctrl+Enter submits only in insert mode, where plain Enter splits the line. Its null cell means
// that it does nothing in normal mode, where plain Enter submits.
static_assert(kEditorCtrlKeys.size() == 5 && strictly_sorted(kEditorCtrlKeys));

// The editor's other keys but characters: insert mode, normal mode.
constexpr std::array kEditorKeys = {
    row(Backspace, edit<Op::DeleteBackward>, nullptr),
    row(Enter, edit<Op::SplitLine>, edit<Op::Submit>),
    row(Left, move<CM::Left>, move<CM::Left>),
    row(Right, move<CM::Right>, move<CM::Right>),
    row(Up, move<CM::Up>, move<CM::Up>),
    row(Down, move<CM::Down>, move<CM::Down>),
    row(Home, move<CM::LineStart>, move<CM::LineStart>),
    row(End, move<CM::LineEnd>, move<CM::LineEnd>),
    row(Tab, edit<Op::SwitchField>, edit<Op::SwitchField>),
    row(BackTab, edit<Op::SwitchField>, edit<Op::SwitchField>),
    row(Delete, edit<Op::DeleteForward>, edit<Op::DeleteForward>),
    row(Esc, edit<Op::LeaveInsert>, edit<Op::Cancel>),
};
// Enter and Esc depend on the mode: in insert mode they split the line and leave insert mode, in
// normal mode they submit and cancel.
static_assert(kEditorKeys.size() == 12 && strictly_sorted(kEditorKeys));

// The editor's characters in normal mode; in insert mode every character is typed.
using At = cmp::ComposerInsertAt;
constexpr std::array kNormalModeCharacters = {
    row(U'$', move<CM::LineEnd>),
    row(U'0', move<CM::LineStart>),
    row(U'A', edit<Op::EnterInsert, At::LineEnd>),
    row(U'D', edit<Op::DeleteToLineEnd>),
    row(U'G', move<CM::LastLineEnd>),
    row(U'I', edit<Op::EnterInsert, At::LineStart>),
    row(U'O', edit<Op::OpenLineAbove>),
    row(U'a', edit<Op::EnterInsert, At::AfterCursor>),
    row(U'b', move<CM::PreviousWord>),
    row(U'd', edit<Op::DeleteLinePrefix>),
    row(U'g', edit<Op::FirstLinePrefix>),
    row(U'h', move<CM::Left>),
    row(U'i', edit<Op::EnterInsert, At::Cursor>),
    row(U'j', move<CM::Down>),
    row(U'k', move<CM::Up>),
    row(U'l', move<CM::Right>),
    row(U'o', edit<Op::OpenLineBelow>),
    row(U'q', edit<Op::Cancel>),
    row(U'w', move<CM::NextWord>),
    row(U'x', edit<Op::DeleteForward>),
};
// Keys d and g give a prefix operation on every press. Nothing is remembered here between two
// keys, so telling dd from a single d is left to the receiver of the operations.
static_assert(kNormalModeCharacters.size() == 20 && strictly_sorted(kNormalModeCharacters));

// The built-in keys with Ctrl held: without Shift, with Shift.
using app::Direction;
constexpr std::array kCtrlKeys = {
    row(U'c', make<act::Quit>, make<act::Quit>),
    row(U'd', motion<MK::PageDown>, motion<MK::PageDown>),
    row(U'h', make<act::NavigatePane, Direction::Left>, make<act::ResizePane, Direction::Left>),
    row(U'j', make<act::NavigatePane, Direction::Down>, make<act::ResizePane, Direction::Down>),
    row(U'k', make<act::NavigatePane, Direction::Up>, make<act::ResizePane, Direction::Up>),
    row(U'l', make<act::NavigatePane, Direction::Right>, make<act::ResizePane, Direction::Right>),
    row(U'u', motion<MK::PageUp>, motion<MK::PageUp>),
    row(U'z', make<act::Suspend>, make<act::Suspend>),
};
// Equal columns mean that Shift makes no difference, as for Ctrl+c. For h, j, k and l, Shift turns
// moving between panes into resizing them.
static_assert(kCtrlKeys.size() == 8 && strictly_sorted(kCtrlKeys));

// The built-in keys without Ctrl.
using app::ContextCommand;
using app::Step;
using git::repository::OperationAction;
constexpr std::array kBuiltInKeys = {
    row(Enter, make<act::Activate>),
    row(Left, motion<MK::Left>),
    row(Right, motion<MK::Right>),
    row(Up, motion<MK::Up>),
    row(Down, motion<MK::Down>),
    row(Tab, make<act::CycleRoute, Step::Next>),
    row(BackTab, make<act::CycleRoute, Step::Previous>),
    row(U' ', make<act::ToggleSelectionItem>),
    row(U',', make<act::Context, ContextCommand::PreviousTab>),
    row(U'.', make<act::Context, ContextCommand::NextTab>),
    row(U'/', make<act::SearchOpen>),
    row(U'0', digit), row(U'1', digit), row(U'2', digit), row(U'3', digit), row(U'4', digit),
    row(U'5', digit), row(U'6', digit), row(U'7', digit), row(U'8', digit), row(U'9', digit),
    row(U'?', make<act::TogglePalette>),
    row(U'A', make<act::Amend>),
    row(U'C', make<act::Operation, OperationAction::Continue>),
    row(U'D', make<act::Discard>),
    row(U'F', make<act::ForceWithLease>),
    row(U'G', motion<MK::Bottom>),
    row(U'H', motion<MK::ScreenTop>),
    row(U'I', make<act::InteractiveCredentials>),
    row(U'L', motion<MK::ScreenBottom>),
    row(U'M', motion<MK::ScreenMiddle>),
    row(U'N', make<act::SearchStep, Step::Previous>),
    row(U'P', make<act::Push>),
    row(U'S', make<act::Operation, OperationAction::Skip>),
    row(U'T', make<act::PreviousRouteChord>),
    row(U'X', make<act::Operation, OperationAction::Abort>),
    row(U'[', make<act::Hunk, Step::Previous>),
    row(U']', make<act::Hunk, Step::Next>),
    row(U'a', make<act::Context, ContextCommand::Create>),
    row(U'c', make<act::Commit>),
    row(U'd', make<act::OpenDiffTarget>),
    row(U'e', make<act::Context, ContextCommand::Apply>),
    row(U'f', make<act::Fetch>),
    row(U'g', make<act::GotoPrefix>),
    row(U'h', make<act::CollapseOrExpand, Direction::Left>),
    row(U'i', make<act::ToggleDiffLayout>),
    row(U'j', motion<MK::Down>),
    row(U'k', motion<MK::Up>),
    row(U'l', make<act::CollapseOrExpand, Direction::Right>),
    row(U'n', make<act::SearchStep, Step::Next>),
    row(U'o', make<act::ToggleWholeFile>),
    row(U'p', make<act::Pull>),
    row(U'q', make<act::Quit>),
    row(U'r', make<act::Refresh>),
    row(U's', make<act::Stage>),
    row(U't', make<act::Trust>),
    row(U'v', make<act::ToggleVisual>),
    row(U'w', make<act::ToggleWhitespace>),
    row(U'x', make<act::Context, ContextCommand::Delete>),
    row(U'y', make<act::CopyIdentity>),
    row(U'z', make<act::ToggleWordWrap>),
};
// Capitals have rows of their own, so G and g differ by character and not by the Shift modifier.
// Esc has no row because map_key_event answers it before any table is read.
static_assert(kBuiltInKeys.size() == 61 && strictly_sorted(kBuiltInKeys));

// The row of a key, by code and (for Char) character; modifiers are the caller's business.
template <class Row, std::size_t N>
const Row* find(const std::array<Row, N>& rows, const Key& k) {
  // Has the two fields that before reads, so it can be compared with either row type. For codes
  // other than Char the character is set to 0, as in the rows; a stray character in the event
  // would otherwise make the lookup miss.
  struct {
    KeyCode code;
    char32_t character;
  } const probe{k.code, k.code == KeyCode::Char ? k.character : 0};
  auto at = std::lower_bound(rows.begin(), rows.end(), probe, [](const Row& r, const auto& p) { return before(r, p); });
  // lower_bound stops at the first row not before the probe, which need not be equal to it.
  // Looking for e in kCtrlKeys stops at h; e comes before h, so there is no row.
  if (at == rows.end() || before(probe, *at)) return nullptr;
  return &*at;
}

std::optional<Action> run(Make make, const Key& k) {
  // An empty cell of a PairRow ends here, with the same result as a key that has no row.
  if (make == nullptr) return std::nullopt;
  return make(k.character);
}

template <std::size_t N>
std::optional<Action> lookup(const std::array<KeyRow, N>& rows, const Key& k) {
  const KeyRow* r = find(rows, k);
  return r != nullptr ? run(r->make, k) : std::nullopt;
}

// The flag picks the column: normal mode for the editor's tables, Shift for kCtrlKeys.
template <std::size_t N>
std::optional<Action> lookup(const std::array<PairRow, N>& rows, const Key& k, bool second) {
  const PairRow* r = find(rows, k);
  if (r == nullptr) return std::nullopt;
  return run(second ? r->second : r->first, k);
}

// ---- The steps ----------------------------------------------------------------------------------

std::optional<Action> prompt_key(const Key& k) {
  // Modifiers are not looked at, so a character is entered whatever is held with it. Esc is
  // missing because map_key_event turns it into Escape earlier; arrows and other keys give
  // nothing.
  switch (k.code) {
    case Backspace: return Action{act::TextInput{app::kInputBackspace}};
    case Enter: return Action{act::TextInput{app::kInputEnter}};
    case Char: return Action{act::TextInput{static_cast<std::uint32_t>(k.character)}};
    default: return std::nullopt;
  }
}

// Only Ctrl is looked at: Shift and Alt change nothing in the editor.
std::optional<Action> editor_key(const Key& k, ComposerMode mode) {
  const bool normal = mode == ComposerMode::Normal;
  // This lookup is final: a Ctrl chord without a row gives nothing and is not typed as text, even
  // in insert mode.
  if (tui::has(k.modifiers, KeyModifiers::Control)) return lookup(kEditorCtrlKeys, k, normal);
  if (k.code == Char) return normal ? lookup(kNormalModeCharacters, k) : insert_char(k.character);
  return lookup(kEditorKeys, k, normal);
}

// The order of the tests is the precedence: Ctrl chords, then Shift with Left or Right, then an
// active search input, and last the plain table.
std::optional<Action> built_in_key(const Key& k, bool search_input_active) {
  // Comes before the search input, so Ctrl+c still quits and Ctrl+d still pages while a search is
  // being typed.
  if (tui::has(k.modifiers, KeyModifiers::Control)) {
    return lookup(kCtrlKeys, k, tui::has(k.modifiers, KeyModifiers::Shift));
  }
  // Must come before the plain table, whose Left and Right rows ignore Shift and would give a
  // motion instead.
  if (tui::has(k.modifiers, KeyModifiers::Shift) && (k.code == Left || k.code == Right)) {
    return Action{act::StepDivider{k.code == Left ? Direction::Left : Direction::Right}};
  }
  // While the search input is active no key reaches the plain table: q is typed and does not quit,
  // and the arrows without Shift give nothing.
  if (search_input_active) {
    switch (k.code) {
      case Backspace: return Action{act::SearchBackspace{}};
      case Enter: return Action{act::SearchSubmit{}};
      case Char: return Action{act::SearchChar{static_cast<std::uint32_t>(k.character)}};
      default: return std::nullopt;
    }
  }
  return lookup(kBuiltInKeys, k);
}

// The key as a binding names it.
Key binding_stroke(Key k) {
  // match_key_sequence compares whole keys, so a repeat must look like a press to equal the
  // binding's key.
  k.kind = tui::KeyKind::Press;
  // G becomes g with Shift. Only A to Z are changed; other characters are compared as they come.
  if (k.code == Char && k.character >= U'A' && k.character <= U'Z') {
    k.character = k.character - U'A' + U'a';
    k.modifiers |= KeyModifiers::Shift;
  } else if (k.code == Tab && tui::has(k.modifiers, KeyModifiers::Shift)) {
    k.code = BackTab;
  }
  // Runs after the step above, so Tab with Shift, BackTab with Shift and plain BackTab all end up
  // as the same key.
  if (k.code == BackTab) k.modifiers = tui::without(k.modifiers, KeyModifiers::Shift);
  return k;
}

}  // namespace

void PendingKeys::push(const tui::Key& stroke) {
  keys.push_back(stroke);
  idle_ticks = 0;
}

void PendingKeys::clear() {
  keys.clear();
  idle_ticks = 0;
}

void PendingKeys::tick() {
  // With nothing typed the count stays at 0, so a first key gets the full waiting time.
  if (keys.empty()) return;
  // The tenth tick without a new key clears the list. The count goes back to 0 there, so it cannot
  // overflow its byte.
  if (++idle_ticks >= kIdleTicks) clear();
}

app::Action keymap_to_action(config::KeymapAction bound) {
  // The row at index kind is the row of that kind, as kinds_in_order has checked. The modulo keeps
  // the index inside the table even for a number that is no KeymapKind.
  const KindRow& r = kKindRows[static_cast<std::size_t>(bound.kind) % kKindRows.size()];
  return r.make(bound.parameter);
}

KeyMatch match_key_sequence(std::span<const config::KeyBinding> bindings, std::span<const tui::Key> typed) {
  const config::KeyBinding* exact = nullptr;
  bool prefix = false;
  // The scan runs to the end even after an exact match, because a later binding may replace it.
  // The size test for a prefix must stay ahead of std::equal, which reads as many keys of the
  // binding as were typed.
  for (const config::KeyBinding& b : bindings) {
    if (std::ranges::equal(b.keys, typed)) {
      exact = &b;  // a later binding overrides
    } else if (b.keys.size() > typed.size() && std::equal(typed.begin(), typed.end(), b.keys.begin())) {
      prefix = true;
    }
  }
  // An exact match wins over a longer binding: with both g and g x bound, g acts at once and g x
  // cannot be completed.
  if (exact != nullptr) return KeyMatch{KeyMatchKind::Exact, keymap_to_action(exact->action)};
  return KeyMatch{prefix ? KeyMatchKind::Prefix : KeyMatchKind::NoMatch, std::nullopt};
}

std::optional<app::Action> map_key_event(const tui::Key& event, const InputContext& context, PendingKeys& pending) {
  const bool press = event.kind != tui::KeyKind::Release;
  const bool editor_open = context.composer != ComposerMode::Closed;

  // Esc is answered before the bindings are looked at, so a binding that contains it cannot be
  // typed. It also drops the keys of an unfinished binding.
  if (press && event.code == Esc) {
    pending.clear();
    // The editor handles Esc itself only when no palette, prompt or confirmation is open; with one
    // of them open, the general Escape is given instead.
    if (editor_open && !context.palette_open && !context.prompt_open && !context.confirmation_open) {
      // A new Esc key is passed instead of the event, so a held Ctrl does not lead editor_key to
      // the Ctrl table, which has no Esc row.
      return editor_key(tui::key(Esc), context.composer);
    }
    return Action{act::Escape{}};
  }

  // The palette comes before all other states. A key without a row in its table gives nothing and
  // does not reach what is open beneath.
  if (press && context.palette_open) {
    pending.clear();
    return lookup(kPaletteKeys, event);
  }

  // In these states the bindings are not consulted. The pending keys are cleared even on a
  // release, so a sequence begun before cannot be completed after the state ends.
  if (context.prompt_open || context.confirmation_open || context.search_input_active || editor_open ||
      context.bindings.empty()) {
    pending.clear();
    if (!press) return std::nullopt;
    // The order decides when several are open: prompt, confirmation, editor, and then the search
    // input within built_in_key.
    if (context.prompt_open) return prompt_key(event);
    if (context.confirmation_open) return lookup(kConfirmationKeys, event);
    if (editor_open) return editor_key(event, context.composer);
    return built_in_key(event, context.search_input_active);
  }

  if (!press) return std::nullopt;  // the keys typed so far stay
  // The stored key is the normalized one, since that is what bindings are compared with. The event
  // itself stays unchanged for built_in_key, whose table lists capitals as characters.
  pending.push(binding_stroke(event));
  KeyMatch match = match_key_sequence(context.bindings, pending.keys);
  switch (match.kind) {
    case KeyMatchKind::Exact: pending.clear(); return match.action;
    case KeyMatchKind::Prefix: return std::nullopt;
    // With only g x bound, typing g and then j gives nothing for g and Down for j. The failing key
    // is not tried again as the start of another binding.
    case KeyMatchKind::NoMatch: pending.clear(); break;
  }
  // The keys typed before this one are dropped; this one counts alone.
  return built_in_key(event, false);
}

}  // namespace ovix::input
