#pragma once

// Mouse input: one terminal mouse event becomes at most one action, resolved against the hit map
// of the last frame shown. Pure but for the pointer capture the event loop keeps between events:
// a press on a changed path, a hunk, the Preview divider or a scrollbar thumb keeps steering the
// drags that follow it. Every resolution is logged at DEBUG under `ovix::input`.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "app/action.hpp"
#include "app/pane.hpp"
#include "terminal/event.hpp"
#include "ui/hit_map.hpp"

namespace ovix::input {

// What a left press took hold of, and keeps until the release.
struct PointerCapture {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Changes {
    friend bool operator==(const Changes&, const Changes&) = default;
  };
  struct Hunks {
    friend bool operator==(const Hunks&, const Hunks&) = default;
  };
  struct PaneDivider {
    friend bool operator==(const PaneDivider&, const PaneDivider&) = default;
  };
  struct Scrollbar {
    app::ScrollAxis axis = app::ScrollAxis::Vertical;
    app::Pane owner = app::Pane::Changes;
    ui::ScrollbarGeometry geometry;
    std::uint16_t grab = 0;  // pointer minus thumb start along the axis when pressed, not below 0
    friend bool operator==(const Scrollbar&, const Scrollbar&) = default;
  };
  using Value = std::variant<None, Changes, Hunks, PaneDivider, Scrollbar>;

  bool seen = false;             // an event was resolved since the last reset
  std::uint64_t generation = 0;  // the layout generation of that event
  Value capture;

  // As at start and after a configuration reload: nothing held, nothing seen.
  void reset() { *this = PointerCapture{}; }

  friend bool operator==(const PointerCapture&, const PointerCapture&) = default;
};

// "none", "changes", "hunks", "pane-divider", "scrollbar": the `capture` field of the log.
std::string_view capture_name(const PointerCapture::Value& capture);

// The scroll offset a thumb dragged to the pointer position (column or row, along the captured
// axis) gives: the thumb's travel over the track mapped onto the content, 0 when there is none.
std::uint16_t scrollbar_drag_offset(const PointerCapture::Scrollbar& bar, std::uint16_t column, std::uint16_t row);

// The action of one mouse event. `event_generation` is the application's layout generation now;
// a map drawn for another one answers nothing and drops the capture.
std::optional<app::Action> resolve_mouse_event(const terminal::MouseEvent& event, std::uint64_t event_generation,
                                               const ui::HitMap& map, app::Pane focused, PointerCapture& pointer);

}  // namespace ovix::input
