/*
 * Turns one mouse event into at most one action, using a hit map that says what was drawn where.
 * resolve_mouse_event drops events from another layout, lets carry_capture decide whether a held
 * item is still valid, finds the entry under the pointer and then branches on the kind of event.
 * The caller's PointerCapture links the events of one gesture: a left press may set it, drags and
 * moves read it, and a left release clears it. It must therefore be the same object from one event
 * to the next.
 */
#include "input/mouse_input.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "input/hover_hint.hpp"
#include "platform/log.hpp"
#include "tui/saturating.hpp"

namespace ovix::input {

namespace {

namespace log = platform::log;
using app::Action;
using app::Pane;
using app::ScrollAxis;
using app::SelectionMode;
using terminal::MouseButton;
using terminal::MouseEvent;
using terminal::MouseEventKind;
using tui::KeyModifiers;
using ui::ButtonId;
using ui::HitEntry;
using ui::HitTarget;

constexpr std::string_view kTarget = "ovix::input";
constexpr std::int16_t kWheelStep = 3;

// Indexed by the position of the alternative in PointerCapture::Value, so the names must follow
// the order of that variant. Too many names do not compile, but a missing one would leave an empty
// name at the end.
constexpr std::array<std::string_view, std::variant_size_v<PointerCapture::Value>> kCaptureNames{
    "none", "changes", "hunks", "pane-divider", "scrollbar"};

// "down left", "moved", "scroll-up": the kind with its button where it has one.
std::string event_kind(const MouseEvent& event) {
  std::string out = terminal::describe(event.kind);
  if (event.kind == MouseEventKind::Down || event.kind == MouseEventKind::Up || event.kind == MouseEventKind::Drag) {
    out += ' ';
    out += terminal::describe(event.button);
  }
  return out;
}

// Asked first where a log record needs text built for it, so that work is skipped while debug
// logging is off.
bool debug_on() { return log::enabled(log::Level::Debug, kTarget); }

// ---- Capture ------------------------------------------------------------------------------------

bool holds_divider(const PointerCapture& pointer) {
  return std::holds_alternative<PointerCapture::PaneDivider>(pointer.capture);
}

bool has_divider(const ui::HitMap& map) {
  return std::ranges::any_of(map.entries,
                             [](const HitEntry& e) { return e.target.kind() == HitTarget::Kind::PaneDivider; });
}

// A capture belongs to the layout it was taken in; only a divider that is still drawn outlives a
// new layout, since dragging it is what makes new layouts.
void carry_capture(PointerCapture& pointer, std::uint64_t generation, const ui::HitMap& map) {
  // A thumb held in generation 7 is let go at the first event of generation 8. A held divider
  // stays if the new map still has one. The very first event starts without a capture too.
  if (!pointer.seen || pointer.generation != generation) {
    if (!(holds_divider(pointer) && has_divider(map))) pointer.capture = PointerCapture::None{};
  }
  // Noted on every event that gets this far, so the next one is compared with the layout of the
  // last event and not with that of the press.
  pointer.seen = true;
  pointer.generation = generation;
}

// ---- Scrollbars ---------------------------------------------------------------------------------

// One axis of a scrollbar: the pointer and the track and thumb along it.
struct AxisSpan {
  std::uint16_t pointer = 0;
  std::uint16_t track_start = 0;
  std::uint16_t track_length = 0;
  std::uint16_t thumb_start = 0;
  std::uint16_t thumb_length = 0;
};

// Lets the scrollbar arithmetic be written once for both axes: a vertical bar uses row, y and
// height, a horizontal one column, x and width.
AxisSpan along(ScrollAxis axis, const ui::ScrollbarGeometry& g, std::uint16_t column, std::uint16_t row) {
  if (axis == ScrollAxis::Vertical) return {row, g.track.y, g.track.height, g.thumb.y, g.thumb.height};
  return {column, g.track.x, g.track.width, g.thumb.x, g.thumb.width};
}

ScrollAxis axis_of(const HitTarget::Scrollbar& bar) {
  return bar.vertical ? ScrollAxis::Vertical : ScrollAxis::Horizontal;
}

// ---- Table L: a left press on a clickable target -------------------------------------------------

SelectionMode selection_mode(KeyModifiers modifiers) {
  // Control is tested first, so with Control and Shift both held the press toggles.
  if (tui::has(modifiers, KeyModifiers::Control)) return SelectionMode::Toggle;
  if (tui::has(modifiers, KeyModifiers::Shift)) return SelectionMode::Range;
  return SelectionMode::Single;
}

Action button_action(ButtonId id) {
  // There is no default label, so a compiler can warn when a new ButtonId has no case. The ids
  // that break out, the two cancel buttons, give Escape.
  switch (id) {
    case ButtonId::DiffLayout: return {Action::ToggleDiffLayout{}};
    case ButtonId::DiffWholeFile: return {Action::ToggleWholeFile{}};
    case ButtonId::DiffWhitespace: return {Action::ToggleWhitespace{}};
    case ButtonId::DiffWrap: return {Action::ToggleWordWrap{}};
    case ButtonId::HelpBadge: return {Action::TogglePalette{}};
    case ButtonId::QuitBadge: return {Action::Quit{}};
    case ButtonId::DialogConfirm: return {Action::Confirm{}};
    // The prompt's buttons send the input codes for Enter and Escape, so confirming by click gives
    // the same action as pressing Enter in the prompt.
    case ButtonId::PromptConfirm: return {Action::TextInput{app::kInputEnter}};
    case ButtonId::PromptCancel: return {Action::TextInput{app::kInputEscape}};
    case ButtonId::RetryForceWithLease: return {Action::ForceWithLease{}};
    case ButtonId::RetryInteractive: return {Action::InteractiveCredentials{}};
    case ButtonId::RemoteSelect:
    case ButtonId::PushSelect: return {Action::Activate{}};
    case ButtonId::TrustBadge: return {Action::Trust{}};
    case ButtonId::DialogCancel:
    case ButtonId::PushCancel: break;
  }
  return {Action::Escape{}};
}

// The left press; it may take hold of what it pressed.
struct LeftPress {
  // A visitor over the target's variant: std::visit compiles only if there is an overload for
  // every alternative. The members are references, so it must not outlive the call, and its const
  // operators can still change the capture.
  const MouseEvent& event;
  const HitEntry& entry;
  PointerCapture& pointer;

  std::optional<Action> operator()(const HitTarget::PaneArea& t) const { return Action{Action::FocusPane{t.pane}}; }
  std::optional<Action> operator()(const HitTarget::Tab& t) const { return Action{Action::FocusPane{t.pane}}; }
  std::optional<Action> operator()(const HitTarget::Button& t) const { return button_action(t.id); }
  std::optional<Action> operator()(const HitTarget::Change& t) const {
    // The press itself selects according to its modifiers. The capture makes the drags that follow
    // extend the selection as a range, whatever is held then.
    pointer.capture = PointerCapture::Changes{};
    return Action{Action::SelectChange{selection_mode(event.modifiers), t.row}};
  }
  std::optional<Action> operator()(const HitTarget::Hunk& t) const {
    pointer.capture = PointerCapture::Hunks{};
    return Action{Action::SelectHunk{selection_mode(event.modifiers), t.id}};
  }
  std::optional<Action> operator()(const HitTarget::Commit& t) const {
    // Only Shift matters here, passed on as a flag. No capture is taken, so dragging over commits
    // selects nothing.
    return Action{Action::SelectCommit{tui::has(event.modifiers, KeyModifiers::Shift), t.id}};
  }
  std::optional<Action> operator()(const HitTarget::CommitRow& t) const {
    return Action{Action::SelectCommitFile{t.file.row, t.file.file_value, t.commit}};
  }
  std::optional<Action> operator()(const HitTarget::CommitToggle& t) const {
    return Action{Action::ToggleCommitFiles{t.commit}};
  }
  std::optional<Action> operator()(const HitTarget::ContextTabArea& t) const {
    // The cast needs the command for a tab to have the same number as the tab itself; reordering
    // either enum would open the wrong one.
    return Action{Action::Context{static_cast<app::ContextCommand>(t.tab)}};
  }
  std::optional<Action> operator()(const HitTarget::Branch& t) const {
    return Action{Action::SelectBranch{t.full_name}};
  }
  std::optional<Action> operator()(const HitTarget::Tag& t) const { return Action{Action::SelectTag{t.full_name}}; }
  std::optional<Action> operator()(const HitTarget::Remote& t) const { return Action{Action::SelectRemote{t.name}}; }
  std::optional<Action> operator()(const HitTarget::RemoteChoice& t) const {
    return Action{Action::ChooseRemote{t.remote}};
  }
  std::optional<Action> operator()(const HitTarget::PushTarget& t) const {
    return Action{Action::ChoosePushDestination{t.remote, t.branch}};
  }
  std::optional<Action> operator()(const HitTarget::Stash& t) const { return Action{Action::SelectStash{t.key}}; }
  std::optional<Action> operator()(const HitTarget::StashRow& t) const {
    return Action{Action::SelectStashFile{t.file.row, t.file.file_value, t.key}};
  }
  std::optional<Action> operator()(const HitTarget::StashToggle& t) const {
    return Action{Action::ToggleStashFiles{t.key}};
  }
  std::optional<Action> operator()(const HitTarget::PaneDivider&) const {
    // The press alone moves nothing and gives no action. The drags, moves and release that follow
    // report the column.
    pointer.capture = PointerCapture::PaneDivider{};
    log::write(log::Level::Debug, kTarget, "preview divider capture started",
               {{"column", event.column}, {"row", event.row}});
    return std::nullopt;
  }
  std::optional<Action> operator()(const HitTarget::Scrollbar& t) const {
    // Without geometry there is no thumb or track to measure against, so the press does nothing.
    if (!entry.scrollbar) return std::nullopt;
    const ui::ScrollbarGeometry& geometry = *entry.scrollbar;
    const ScrollAxis axis = axis_of(t);
    const AxisSpan span = along(axis, geometry, event.column, event.row);
    if (t.part == 1) {  // the thumb: held until the release
      // The last value is how far into the thumb the press was: at 12 on a thumb starting at 10 it
      // is 2. scrollbar_drag_offset subtracts it again, so the thumb does not jump to put its
      // start under the pointer.
      pointer.capture =
          PointerCapture::Scrollbar{axis, t.owner, geometry, tui::sat_sub(span.pointer, span.thumb_start)};
      return std::nullopt;
    }
    // The track pages by one viewport toward the pointer.
    const auto page = static_cast<std::int16_t>(std::min<std::uint16_t>(geometry.viewport, 32767));
    // A viewport of 20 gives -20 before the thumb and 20 after it. The page was capped at 32767 so
    // that both signs fit in 16 bits; a viewport of 40000 pages by 32767.
    const auto delta = static_cast<std::int16_t>(span.pointer < span.thumb_start ? -page : page);
    return Action{Action::Wheel{t.owner, axis, delta}};
  }
  std::optional<Action> operator()(const HitTarget::Command& t) const {
    return Action{Action::RunCommand{static_cast<std::uint8_t>(t.id)}};
  }
  std::optional<Action> operator()(const HitTarget::CommandBar& t) const { return app::palette_row_action(t.id); }
  // A press on a dialog's own area is swallowed, so it does not act on what lies beneath.
  std::optional<Action> operator()(const HitTarget::Modal&) const { return std::nullopt; }
};

// ---- Table R: a right press opens the commands of what lies under the pointer -------------------

Action pane_commands(Pane pane, std::uint8_t tab = app::kNoContextTab) {
  // The action takes the tab first and the pane second, the reverse of this function's parameters.
  // Without a tab, kNoContextTab is sent.
  return Action{Action::OpenPaneCommands{tab, pane}};
}

Action context_commands(app::ContextTab tab) { return pane_commands(Pane::Context, static_cast<std::uint8_t>(tab)); }

std::optional<Action> right_press(const HitEntry* entry, Pane focused) {
  // A right press over nothing still opens commands, those of the focused pane.
  if (entry == nullptr) return pane_commands(focused);
  using K = HitTarget::Kind;
  const HitTarget& target = entry->target;
  switch (target.kind()) {
    // The one kind that gives nothing: over a dialog no pane's commands are opened.
    case K::Modal: return std::nullopt;
    case K::Pane: return pane_commands(std::get<HitTarget::PaneArea>(target.value).pane);
    case K::Tab: return pane_commands(std::get<HitTarget::Tab>(target.value).pane);
    case K::Change: return pane_commands(Pane::Changes);
    case K::Hunk: return pane_commands(Pane::Preview);
    case K::Commit:
    case K::CommitRow:
    case K::CommitToggle: return pane_commands(Pane::History);
    case K::Scrollbar: return pane_commands(std::get<HitTarget::Scrollbar>(target.value).owner);
    case K::ContextTab: return context_commands(std::get<HitTarget::ContextTabArea>(target.value).tab);
    case K::Branch: return context_commands(app::ContextTab::Branches);
    case K::Tag: return context_commands(app::ContextTab::Tags);
    case K::Remote:
    case K::RemoteChoice:
    case K::PushTarget: return context_commands(app::ContextTab::Remotes);
    case K::Stash:
    case K::StashRow:
    case K::StashToggle: return context_commands(app::ContextTab::Stashes);
    // These belong to no pane of their own, so they fall through to the commands of the focused
    // pane.
    case K::Button:
    case K::PaneDivider:
    case K::Command:
    case K::CommandBar: break;
  }
  return pane_commands(focused);
}

// ---- Drags, wheels ------------------------------------------------------------------------------

std::optional<Action> left_drag(const MouseEvent& event, const HitEntry* entry, const PointerCapture& pointer) {
  // Null while the pointer is over nothing, so the visitor must test it before use.
  const HitTarget* target = entry != nullptr ? &entry->target : nullptr;
  struct Drag {
    const MouseEvent& event;
    const HitTarget* target;
    // A drag that did not begin on something that takes a capture has no effect, whatever it
    // passes over.
    std::optional<Action> operator()(const PointerCapture::None&) const { return std::nullopt; }
    std::optional<Action> operator()(const PointerCapture::Changes&) const {
      const auto* change = target != nullptr ? std::get_if<HitTarget::Change>(&target->value) : nullptr;
      // Leaving the list during a drag gives no action, so the range stays as it was until the
      // pointer is over a change again.
      if (change == nullptr) return std::nullopt;
      return Action{Action::SelectChange{SelectionMode::Range, change->row}};
    }
    std::optional<Action> operator()(const PointerCapture::Hunks&) const {
      const auto* hunk = target != nullptr ? std::get_if<HitTarget::Hunk>(&target->value) : nullptr;
      if (hunk == nullptr) return std::nullopt;
      return Action{Action::SelectHunk{SelectionMode::Range, hunk->id}};
    }
    std::optional<Action> operator()(const PointerCapture::PaneDivider&) const {
      if (debug_on()) {
        log::write(log::Level::Debug, kTarget, "preview divider drag mapped",
                   {{"column", event.column}, {"event_kind", event_kind(event)}});
      }
      // The target is ignored: the divider follows the column even when the pointer has run ahead
      // onto another item.
      return Action{Action::DragDivider{event.column}};
    }
    std::optional<Action> operator()(const PointerCapture::Scrollbar& bar) const {
      return Action{Action::ScrollTo{bar.owner, bar.axis, scrollbar_drag_offset(bar, event.column, event.row)}};
    }
  };
  return std::visit(Drag{event, target}, pointer.capture);
}

std::optional<Action> wheel(const MouseEvent& event, std::uint64_t generation, const ui::HitMap& map, Pane focused) {
  using Outcome = ui::WheelResolution::Outcome;
  const ui::WheelResolution resolved = map.resolve_wheel(generation, event.column, event.row);
  Pane pane = focused;
  // A blocked position gives nothing, rather than scrolling the focused pane. The focused pane is
  // used when the map says so, or when a Pane outcome names no pane.
  switch (resolved.outcome) {
    case Outcome::Stale:
    case Outcome::Blocked: return std::nullopt;
    case Outcome::Pane: pane = resolved.pane.value_or(focused); break;
    case Outcome::Focused: break;
  }
  // Shift turns the wheel sideways; this is how a wheel scrolls horizontally here, since
  // ScrollLeft and ScrollRight events are ignored.
  const ScrollAxis axis =
      tui::has(event.modifiers, KeyModifiers::Shift) ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
  // Down gives 3 and up gives -3. The kind needs no further test because resolve_mouse_event sends
  // only these two here.
  const std::int16_t delta = event.kind == MouseEventKind::ScrollDown ? kWheelStep : -kWheelStep;
  return Action{Action::Wheel{pane, axis, delta}};
}

}  // namespace

std::string_view capture_name(const PointerCapture::Value& capture) { return kCaptureNames[capture.index()]; }

// Scales the thumb's place on its track to the content. With a track starting at 2 of length 20
// and a thumb of 5, the travel is 15. A pointer at 12 with a grab of 1 puts the thumb at 9, so
// content 100 gives 9 * 100 / 15 = 60. At the end of the travel the result is the whole content
// value, capped to 16 bits.
std::uint16_t scrollbar_drag_offset(const PointerCapture::Scrollbar& bar, std::uint16_t column, std::uint16_t row) {
  const AxisSpan span = along(bar.axis, bar.geometry, column, row);
  // A thumb that fills its track has nowhere to go. This test also keeps the travel above 0, which
  // the division below needs.
  if (bar.geometry.content == 0 || span.thumb_length >= span.track_length) return 0;
  const std::uint32_t travel = span.track_length - span.thumb_length;
  // The subtractions stop at 0, so a pointer dragged before the start of the track gives offset 0
  // instead of wrapping to a huge position.
  const std::uint32_t position = tui::sat_sub(tui::sat_sub(span.pointer, span.track_start), bar.grab);
  // The product is formed in 64 bits so that it cannot overflow, and the division rounds down. The
  // minimum holds a pointer beyond the track's end at the last position.
  return tui::clamp_u16(std::uint64_t{std::min(travel, position)} * bar.geometry.content / travel);
}

std::optional<Action> resolve_mouse_event(const MouseEvent& event, std::uint64_t event_generation,
                                          const ui::HitMap& map, Pane focused, PointerCapture& pointer) {
  // The event's coordinates belong to another layout than the map, so looking them up could hit
  // the wrong item. The capture is reset too, even a held divider, so a gesture does not go on
  // from such an event.
  if (event_generation != map.generation) {
    if (debug_on()) {
      log::write(log::Level::Debug, kTarget, "mouse event rejected for stale hit map",
                 {{"event_generation", event_generation},
                  {"hit_map_generation", map.generation},
                  {"event_kind", event_kind(event)},
                  {"column", event.column},
                  {"row", event.row}});
    }
    pointer.reset();
    return std::nullopt;
  }
  // Must come before anything reads the capture, or a drag could act on an item of an earlier
  // layout.
  carry_capture(pointer, event_generation, map);

  const ui::ClickResolution click = map.resolve_click(event_generation, event.column, event.row);
  // The entry is given as an index into the map. The pointer taken here is valid only while the
  // map's entries stay unchanged, which holds for this call since the map is const.
  const HitEntry* entry = click.entry ? &map.entries[*click.entry] : nullptr;
  if (debug_on()) {
    log::write(log::Level::Debug, kTarget, "mouse event resolved",
               {{"event_generation", event_generation},
                {"event_kind", event_kind(event)},
                {"column", event.column},
                {"row", event.row},
                {"modifiers", terminal::describe(event.modifiers)},
                {"target", entry != nullptr ? ui::hit_kind_name(entry->target.kind()) : std::string_view("none")},
                {"capture", capture_name(pointer.capture)}});
  }

  switch (event.kind) {
    case MouseEventKind::Down:
      // Right presses are answered before the test for a hit, because right_press also handles a
      // missing entry.
      if (event.button == MouseButton::Right) return right_press(entry, focused);
      // The next line dereferences entry, so it relies on the outcome Hit coming with one.
      if (event.button != MouseButton::Left || click.outcome != ui::ClickResolution::Outcome::Hit) return std::nullopt;
      return std::visit(LeftPress{event, *entry, pointer}, entry->target.value);
    case MouseEventKind::Up: {
      if (event.button != MouseButton::Left) return std::nullopt;
      // Read before the capture is cleared on the next line; afterwards the release of a divider
      // could not be told from any other.
      const bool divider = holds_divider(pointer);
      pointer.capture = PointerCapture::None{};
      if (!divider) return std::nullopt;
      log::write(log::Level::Debug, kTarget, "preview divider release mapped",
                 {{"column", event.column}, {"row", event.row}});
      // The release reports its own column, so the divider ends where the button was let go even
      // if no drag event came for that place.
      return Action{Action::DragDivider{event.column}};
    }
    case MouseEventKind::Drag:
      if (event.button != MouseButton::Left) return std::nullopt;
      return left_drag(event, entry, pointer);
    case MouseEventKind::Moved:
      // A plain move with the divider held counts as a drag, so resizing also works where movement
      // arrives without the button. No hover text is given meanwhile.
      if (holds_divider(pointer)) {
        log::write(log::Level::Debug, kTarget, "preview divider held-pointer movement mapped",
                   {{"column", event.column}});
        return Action{Action::DragDivider{event.column}};
      }
      // Over nothing, Hover is sent without a text instead of no action, so the receiver learns
      // that the pointer has left the last item.
      if (entry == nullptr) return Action{Action::Hover{std::nullopt}};
      return Action{Action::Hover{hover_hint(entry->target)}};
    case MouseEventKind::ScrollDown:
    case MouseEventKind::ScrollUp: return wheel(event, event_generation, map, focused);
    case MouseEventKind::ScrollLeft:
    case MouseEventKind::ScrollRight: break;
  }
  return std::nullopt;
}

}  // namespace ovix::input
