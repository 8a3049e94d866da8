#pragma once

// Key input: one key event becomes at most one action. Pure: it reads a small view of the
// application and the user's bindings, and changes nothing but the keys typed so far toward a
// multi-key binding. Overlays that take the keyboard come first, then the bindings, then the
// built-in keys.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/action.hpp"
#include "config/key_binding.hpp"
#include "config/keymap_action.hpp"
#include "tui/key.hpp"

namespace ovix::input {

enum class ComposerMode : std::uint8_t { Normal = 0, Insert = 1, Closed = 2 };

// What of the application decides where a key goes; built by the event loop before each key.
struct InputContext {
  std::span<const config::KeyBinding> bindings;  // in their stored order
  ComposerMode composer = ComposerMode::Closed;
  // The push-destination chooser's filter while the chooser is open, else the focused pane's
  // search input.
  bool search_input_active = false;
  bool confirmation_open = false;
  bool prompt_open = false;  // the branch or stash name prompt
  bool palette_open = false;
};

// The keys typed so far toward a multi-key binding, each as a binding names it (a capital is its
// small letter with Shift, BackTab has no Shift, a press). Every change of the list restarts the
// idle count.
struct PendingKeys {
  static constexpr std::uint8_t kIdleTicks = 10;

  std::vector<tui::Key> keys;
  std::uint8_t idle_ticks = 0;

  void push(const tui::Key& stroke);
  void clear();
  // One idle tick of the event loop: after kIdleTicks of them the unfinished keys are dropped.
  void tick();

  friend bool operator==(const PendingKeys&, const PendingKeys&) = default;
};

enum class KeyMatchKind : std::uint8_t {
  Exact,    // `action` is the bound action
  Prefix,   // the typed keys begin at least one longer binding
  NoMatch,
};

struct KeyMatch {
  KeyMatchKind kind = KeyMatchKind::NoMatch;
  std::optional<app::Action> action;  // for Exact only

  friend bool operator==(const KeyMatch&, const KeyMatch&) = default;
};

// The application action a bound keymap action stands for. Route, hunk and search steps take only
// the lowest bit of the parameter.
app::Action keymap_to_action(config::KeymapAction bound);

// The last binding whose keys equal the typed ones wins; otherwise Prefix when some binding is
// longer and begins with them.
KeyMatch match_key_sequence(std::span<const config::KeyBinding> bindings, std::span<const tui::Key> typed);

// Repeats count as presses; a release never gives an action.
std::optional<app::Action> map_key_event(const tui::Key& event, const InputContext& context, PendingKeys& pending);

}  // namespace ovix::input
