#pragma once

// Everything the screen shows that is not repository data: the panes, the overlays, the status
// line, focus, the count prefix, the divider and the terminal size. Copied whole into every
// snapshot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/composer/composer.hpp"
#include "app/confirmation.hpp"
#include "app/name_prompt.hpp"
#include "app/pane.hpp"
#include "app/pane_state.hpp"
#include "app/push_destination.hpp"
#include "app/remote_picker.hpp"

namespace ovix::app {

struct ScrollOffset {
  std::uint16_t horizontal = 0;  // columns
  std::uint16_t vertical = 0;    // rows or wrapped screen lines

  friend bool operator==(const ScrollOffset&, const ScrollOffset&) = default;
};

// One offset per pane, indexed by Pane: no pane can be without one.
struct ScrollOffsets {
  std::array<ScrollOffset, kPaneCount> offsets{};

  ScrollOffset& operator[](Pane pane) { return offsets[static_cast<std::size_t>(pane)]; }
  const ScrollOffset& operator[](Pane pane) const { return offsets[static_cast<std::size_t>(pane)]; }

  friend bool operator==(const ScrollOffsets&, const ScrollOffsets&) = default;
};

// The typed count before a command.
struct CountPrefix {
  bool present = false;
  std::uint16_t value = 0;

  friend bool operator==(const CountPrefix&, const CountPrefix&) = default;
};

struct ViewState {
  ChangesPane changes_pane;
  PreviewPane preview_pane;
  HistoryPane history_pane;
  ContextPane context_pane;
  std::optional<std::string> hover_hint;
  std::optional<composer::Composer> composer;
  std::optional<NamePrompt> name_prompt;
  std::optional<ConfirmationDialog> confirmation;
  std::optional<RemotePicker> remote_picker;
  std::optional<PushDestinationPicker> push_picker;
  std::optional<std::string> status;
  // Why Quit did not quit while a change or synchronisation runs; shown over the running line
  // until that run ends or Escape dismisses it.
  std::optional<std::string> quit_refusal;
  std::size_t palette_selected = 0;
  // Grows by one whenever the pane geometry may have changed; every frame's hit map carries it.
  std::uint64_t layout_generation = 0;
  ScrollOffsets scroll_offsets;
  CountPrefix count_prefix;
  std::optional<std::uint16_t> master_width_override;  // chosen with the Preview divider
  std::uint16_t terminal_width = 80;
  std::uint16_t terminal_height = 24;
  std::uint16_t failure_scroll = 0;  // of the failure dialog of a failed mutation or synchronisation
  bool palette_open = false;
  bool pending_g = false;  // a g waits for its second key
  Pane focused_pane = Pane::Changes;
  Pane palette_pane = Pane::Changes;  // the pane the palette was opened for
  std::uint8_t idle_ticks = 0;        // since the count prefix or the pending g last changed

  friend bool operator==(const ViewState&, const ViewState&) = default;
};

}  // namespace ovix::app
