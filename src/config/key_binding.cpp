/*
 * Merges one file's keymap table over the bindings already in force, working on a copy so that a
 * refusal leaves the caller's list as it was. Each entry is parsed, measured, matched to an action
 * and checked for Esc and for duplicates before it takes the place of a binding with the same
 * keys. Prefix conflicts are judged after the merge, over base and new bindings together, and
 * sorting comes last.
 */
#include "config/key_binding.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "config/display_text.hpp"

namespace ovix::config {

void remove_bindings_with_keys(std::vector<KeyBinding>& bindings, const std::vector<tui::Key>& keys) {
  std::erase_if(bindings, [&](const KeyBinding& b) { return b.keys == keys; });
}

void sort_bindings(std::vector<KeyBinding>& bindings) {
  // std::string compares as unsigned bytes.
  std::stable_sort(bindings.begin(), bindings.end(),
                   [](const KeyBinding& a, const KeyBinding& b) { return a.sequence < b.sequence; });
}

bool sequence_in_list(const std::vector<tui::Key>& keys, const std::vector<std::vector<tui::Key>>& list) {
  return std::find(list.begin(), list.end(), keys) != list.end();
}

std::expected<std::vector<KeyBinding>, std::string> apply_keymap(const std::vector<KeyBinding>& base,
                                                                 const RawKeymap& table) {
  std::vector<KeyBinding> result = base;
  std::vector<std::vector<tui::Key>> seen;
  for (const auto& [sequence, action_name] : table) {
    auto keys = parse_key_sequence(sequence);
    // The empty text parses to an empty list, which would be a proper prefix of all other
    // bindings, so it is refused here along with bad notation.
    if (!keys || keys->empty()) return std::unexpected(fmt::format("keymap sequence {} is invalid", quoted_value(sequence)));
    if (keys->size() > kMaxSequenceKeys) {
      return std::unexpected(fmt::format("keymap sequence {} exceeds the eight-key limit", quoted_value(sequence)));
    }
    const auto action = lookup_keymap_action(action_name);
    if (!action) {
      return std::unexpected(
          fmt::format("keymap action {} is unknown for sequence {}", quoted_value(action_name), quoted_value(sequence)));
    }
    // The input side handles Esc before any binding; only a lone Esc may be named, and only for
    // the escape action itself.
    if (keys->front().code == tui::KeyCode::Esc && (keys->size() != 1 || action->kind != KeymapKind::Escape)) {
      return std::unexpected(
          fmt::format("keymap sequence {} cannot override or start with reserved Esc", quoted_value(sequence)));
    }
    // Only this table's own keys are in `seen`, so overriding a base binding is allowed while two
    // spellings of one sequence are not: "<C-a>" and "<ctrl-a>" both give Control with a.
    if (sequence_in_list(*keys, seen)) {
      return std::unexpected(fmt::format("keymap sequence {} duplicates another normalized sequence", quoted_value(sequence)));
    }
    // The copy must be taken before the keys are moved into the new binding below.
    seen.push_back(*keys);
    remove_bindings_with_keys(result, *keys);
    result.push_back(KeyBinding{sequence, std::move(*keys), *action});
  }

  // Each pair is tested once, in both directions. A base binding "g" and a new "gg" are refused,
  // since "g" would match before the second key is typed.
  for (std::size_t i = 0; i < result.size(); ++i) {
    for (std::size_t j = i + 1; j < result.size(); ++j) {
      if (is_proper_prefix(result[i].keys, result[j].keys) || is_proper_prefix(result[j].keys, result[i].keys)) {
        return std::unexpected(fmt::format("keymap sequences {} and {} are ambiguous because one is a prefix of the other",
                                           quoted_value(result[i].sequence), quoted_value(result[j].sequence)));
      }
    }
  }
  sort_bindings(result);
  return result;
}

}  // namespace ovix::config
