#pragma once

// Key bindings from configuration files: one file's `keymap` table checked and merged over the
// bindings already in force. A merged list never holds two equal key lists nor one that is a
// prefix of another, so every typed sequence matches at most one binding.

#include <expected>
#include <string>
#include <vector>

#include "config/key_notation.hpp"
#include "config/keymap_action.hpp"
#include "config/raw_config.hpp"

namespace ovix::config {

inline constexpr std::size_t kMaxSequenceKeys = 8;

struct KeyBinding {
  std::string sequence;         // the keymap key exactly as the file wrote it
  std::vector<tui::Key> keys;   // 1 to 8 keys
  KeymapAction action;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// Checks one table entry by entry, in byte order of the sequences, and merges it over `base`: an
// entry replaces a base binding with the same keys. The result is sorted by sequence text. The
// first refusal ends the table with its message; values in messages are in quoted form.
std::expected<std::vector<KeyBinding>, std::string> apply_keymap(const std::vector<KeyBinding>& base,
                                                                 const RawKeymap& table);

// Removes every binding whose keys equal `keys`; the others keep their order.
void remove_bindings_with_keys(std::vector<KeyBinding>& bindings, const std::vector<tui::Key>& keys);

// Stable sort by sequence text, byte by byte (a prefix sorts before the longer text).
void sort_bindings(std::vector<KeyBinding>& bindings);

bool sequence_in_list(const std::vector<tui::Key>& keys, const std::vector<std::vector<tui::Key>>& list);

}  // namespace ovix::config
