#include <algorithm>
#include <array>
#include <utility>

#include "app/app.hpp"

namespace ovix::app {

namespace {

// Actions that never move the geometry by themselves: apply takes no layout around them. A
// resize and a divider drag raise the layout generation inside the update instead.
constexpr std::array<std::uint8_t, 20> kNoLayoutTags = {
    Action::Digit::kTag,           Action::GotoPrefix::kTag,       Action::DragDivider::kTag,
    Action::SelectHunk::kTag,      Action::ToggleVisual::kTag,     Action::ToggleSelectionItem::kTag,
    Action::OpenDiffTarget::kTag,  Action::ToggleDiffLayout::kTag, Action::ToggleWholeFile::kTag,
    Action::ToggleWhitespace::kTag, Action::ToggleWordWrap::kTag,  Action::Hover::kTag,
    Action::CopyIdentity::kTag,    Action::SetStatus::kTag,        Action::Resize::kTag,
    Action::Wheel::kTag,           Action::ScrollTo::kTag,         Action::Tick::kTag,
    Action::DiffPrepared::kTag,    Action::PreviewPreferencesSaved::kTag,
};
static_assert(std::ranges::is_sorted(kNoLayoutTags));
static_assert(std::ranges::adjacent_find(kNoLayoutTags) == kNoLayoutTags.end());

// The actions a pending g survives: a second g, T, t, and the idle tick.
constexpr bool keeps_pending_g(std::uint8_t tag) {
  return tag == Action::GotoPrefix::kTag || tag == Action::PreviousRouteChord::kTag || tag == Action::Trust::kTag ||
         tag == Action::Tick::kTag;
}

bool same_cursor(const std::optional<model::path_tree::TreeRow>& a, const std::optional<model::path_tree::TreeRow>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

bool action_takes_layout(std::uint8_t tag) { return !std::ranges::binary_search(kNoLayoutTags, tag); }

Effects App::apply(Action action) {
  std::optional<FrameLayout> before;
  if (action_takes_layout(action.tag())) before = layout();
  const std::uint64_t generation = view.layout_generation;
  Effects effects = update(std::move(action));
  refresh_memo();
  // The hit map of the last frame names the old geometry: a redraw that moves it starts a new
  // generation, unless the update (or a nested apply) already did.
  if (before && view.layout_generation == generation &&
      std::ranges::any_of(effects, [](const Effect& e) { return e.is<Effect::Redraw>(); }) && layout() != *before) {
    ++view.layout_generation;
  }
  return effects;
}

Effects App::update(Action action) {
  const std::uint8_t tag = action.tag();
  if (view.pending_g && !keeps_pending_g(tag)) {
    view.pending_g = false;
    view.idle_ticks = 0;
  }
  if (auto* status = std::get_if<Action::SetStatus>(&action.value)) {
    view.status = std::move(status->text);
    return {{Effect::Redraw{}}};
  }

  const auto cursor_before = view.changes_pane.cursor;
  bool handled = false;
  if (auto* hover_action = std::get_if<Action::Hover>(&action.value)) {
    handled = hover(std::move(hover_action->hint));
  } else if (const auto* resize_action = std::get_if<Action::Resize>(&action.value)) {
    handled = resize(resize_action->width, resize_action->height);
  }
  if (!handled) return {};

  // The tail of a handled view action. Re-requesting the preview, the commit details and the next
  // history page follows with those requests.
  if (!same_cursor(cursor_before, view.changes_pane.cursor)) view.preview_pane.staged_side = false;
  return {{Effect::Redraw{}}};
}

bool App::hover(std::optional<std::string> hint) {
  const bool same = hint == view.hover_hint;
  view.hover_hint = std::move(hint);
  return !same;
}

bool App::resize(std::uint16_t width, std::uint16_t height) {
  if (width == view.terminal_width && height == view.terminal_height) return false;
  view.terminal_width = width;
  view.terminal_height = height;
  ++view.layout_generation;
  view.hover_hint.reset();
  return true;
}

}  // namespace ovix::app
