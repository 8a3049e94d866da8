#pragma once

// The actions a key binding may name: 67 dotted names over 33 kinds. Each kind is named after
// the application action the input side turns a match into.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ovix::config {

enum class KeymapKind : std::uint8_t {
  Motion = 0,              // parameter: the motion
  CycleRoute = 1,          // 0 next, 1 previous
  FocusPane = 2,           // 0 Changes, 1 Preview, 2 History, 3 Context
  NavigatePane = 3,        // direction: 0 left, 1 down, 2 up, 3 right
  ResizePane = 4,          // direction as above
  Context = 5,             // 4 next, 5 previous, 6 create, 7 delete, 8 apply
  Operation = 6,           // 0 continue, 1 abort, 2 skip
  Activate = 7,
  ToggleVisual = 8,
  ToggleSelectionItem = 9,
  Stage = 10,
  Discard = 11,
  Commit = 12,
  Amend = 13,
  Fetch = 14,
  Pull = 15,
  Push = 16,
  ForceWithLease = 17,
  InteractiveCredentials = 18,
  OpenDiffTarget = 19,
  ToggleDiffLayout = 20,
  ToggleWholeFile = 21,
  ToggleWhitespace = 22,
  ToggleWordWrap = 23,
  Hunk = 24,               // 0 next, 1 previous
  Refresh = 25,
  SearchOpen = 26,
  SearchStep = 27,         // 0 next, 1 previous
  TogglePalette = 28,
  CopyIdentity = 29,
  Escape = 30,
  Quit = 31,
  Suspend = 32,
};

inline constexpr std::size_t kKeymapKindCount = 33;

// `parameter` means something only for the kinds commented with values above; it is 0 for the
// others.
struct KeymapAction {
  KeymapKind kind = KeymapKind::Escape;
  std::uint8_t parameter = 0;
  friend bool operator==(const KeymapAction&, const KeymapAction&) = default;
};

struct BindableAction {
  std::string_view name;
  KeymapAction action;
};

inline constexpr std::size_t kBindableActionCount = 67;

// Every bindable name, grouped by kind in kind order.
const std::array<BindableAction, kBindableActionCount>& bindable_actions();

// Exact comparison: case-sensitive, whole text.
std::optional<KeymapAction> lookup_keymap_action(std::string_view name);

}  // namespace ovix::config
