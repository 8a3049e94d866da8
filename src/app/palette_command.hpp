#pragma once

// The 37 commands the palette and the footer offer, and which of them a pane offers now. The
// lists are pure functions of plain inputs; the application feeds them from its record or from a
// snapshot.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/pane.hpp"
#include "app/sync_slot.hpp"
#include "config/config_state.hpp"
#include "git/repository/discovery.hpp"

namespace ovix::app {

struct Action;

enum class PaletteCommand : std::uint8_t {
  OpenChanges = 0,
  OpenHistory = 1,
  OpenRepository = 2,
  Search = 3,
  Refresh = 4,
  Activate = 5,
  Visual = 6,
  ToggleItem = 7,
  Stage = 8,
  Discard = 9,
  Commit = 10,
  Amend = 11,
  DiffTarget = 12,
  ToggleLayout = 13,
  ToggleWholeFile = 14,
  ToggleWhitespace = 15,
  ToggleWrap = 16,
  PreviousHunk = 17,
  NextHunk = 18,
  PreviousCollection = 19,
  NextCollection = 20,
  Create = 21,
  Delete = 22,
  ApplyStash = 23,
  ApplyStashRetain = 24,
  Fetch = 25,
  Pull = 26,
  PushDestination = 27,
  ForceWithLease = 28,
  CredentialHandoff = 29,
  Continue = 30,
  Abort = 31,
  Skip = 32,
  Copy = 33,
  Trust = 34,
  Suspend = 35,
  Quit = 36,
};
inline constexpr std::size_t kPaletteCommandCount = 37;

using CommandList = std::vector<PaletteCommand>;

// The action a command stands for, as the action's tag and its one-byte parameter (none for an
// action without one). The application turns this into its `Action` value.
struct CommandAction {
  std::uint8_t tag = 0;
  std::optional<std::uint8_t> payload;
  friend constexpr bool operator==(const CommandAction&, const CommandAction&) = default;
};

struct CommandInfo {
  PaletteCommand id;
  std::string_view name;
  std::string_view key;          // the hint key and the palette's key column
  std::string_view footer_label;  // the plain label; footer_label() picks a pane's variant
  std::string_view description;  // the palette's text and a chip's hover text
  CommandAction action;
};

// One row per command, in id order.
std::span<const CommandInfo> command_table();
const CommandInfo& command_info(PaletteCommand id);

// The action a command stands for, built from its row: what the palette runs and a footer chip's
// click gives.
Action palette_row_action(PaletteCommand id);

// The label a footer chip shows for `id` in `pane` (and, for the Context pane, its tab).
std::string_view footer_label(PaletteCommand id, Pane pane, ContextTab tab);

// The fixed commands of a pane; the tab is read only for the Context pane.
CommandList pane_commands(Pane pane, ContextTab tab);

// Fetch (when asked for), pull (or the retaining stash apply on the Stashes tab), push, then the
// retry a failed synchronisation in `sync` allows: force-with-lease after a non-fast-forward
// rejection, the credential hand-off after a credentials or host-key failure.
CommandList sync_commands(Pane pane, ContextTab tab, const SyncSlot& sync, bool include_fetch);

// The palette list of a pane: synchronisation, pane and (Context only) operation commands, the
// common ones and Suspend; Trust first while trust is pending; each id once, first place kept.
CommandList available_commands(Pane pane, ContextTab tab, bool trust_pending,
                               const git::repository::OperationActions& allowed, const SyncSlot& sync);

// The footer list: in the Context pane the operation commands `allowed` (empty without an
// operation), then the synchronisation commands (fetch only on the Remotes tab of the Context
// pane) and the pane's own, each once.
CommandList footer_commands(Pane focused, ContextTab tab, const git::repository::OperationActions& allowed,
                            const SyncSlot& sync);

}  // namespace ovix::app
