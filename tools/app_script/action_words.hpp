#pragma once

// The bare words in which `describe` writes the payload enumerations and `parse_action` reads them
// back, indexed by value. A value with no word (cast from outside the enumeration) is written as
// its number and read back from it.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ovix::app::words {

inline constexpr std::array<std::string_view, 11> kMotion = {
    "up", "down", "left", "right", "top", "bottom", "screen-top", "screen-middle", "screen-bottom", "page-up",
    "page-down"};
inline constexpr std::array<std::string_view, 4> kDirection = {"left", "down", "up", "right"};
inline constexpr std::array<std::string_view, 2> kStep = {"next", "previous"};
inline constexpr std::array<std::string_view, 4> kPane = {"changes", "preview", "history", "context"};
inline constexpr std::array<std::string_view, 4> kContextTab = {"branches", "tags", "remotes", "stashes"};
inline constexpr std::array<std::string_view, 3> kSelectionMode = {"single", "range", "toggle"};
// SelectCommit's extend flag: false, true.
inline constexpr std::array<std::string_view, 2> kExtend = {"single", "extend"};
inline constexpr std::array<std::string_view, 9> kContextCommand = {
    "branches", "tags", "remotes", "stashes", "next", "previous", "create", "delete", "apply"};
inline constexpr std::array<std::string_view, 3> kOperationAction = {"continue", "abort", "skip"};
inline constexpr std::array<std::string_view, 2> kScrollAxis = {"horizontal", "vertical"};
inline constexpr std::array<std::string_view, 2> kRowKind = {"folder", "file"};
inline constexpr std::array<std::string_view, 2> kRefsHalf = {"branches-and-tags", "stashes"};
inline constexpr std::array<std::string_view, 15> kComposerOperation = {
    "enter-insert",      "leave-insert",       "move",          "first-line-prefix", "insert-char",
    "split-line",        "delete-backward",    "delete-forward", "delete-to-line-end", "delete-line-prefix",
    "open-line-below",   "open-line-above",    "switch-field",  "submit",            "cancel"};
inline constexpr std::array<std::string_view, 4> kComposerInsertAt = {"cursor", "after-cursor", "line-start",
                                                                      "line-end"};
inline constexpr std::array<std::string_view, 12> kComposerMotion = {
    "left",      "down",     "up",           "right",          "line-start", "line-end", "first-line-start",
    "last-line-end", "next-word", "previous-word", "ten-lines-up", "ten-lines-down"};
inline constexpr std::array<std::string_view, 5> kSyncKind = {"fetch", "pull", "push", "push-set-upstream",
                                                              "force-with-lease"};
// The three text-input codes past the Unicode range, from 0x110000.
inline constexpr std::array<std::string_view, 3> kInputCode = {"backspace", "enter", "escape"};

// The word of a value, or its number when it has none.
template <typename E>
std::string word(std::span<const std::string_view> table, E value) {
  const auto n = static_cast<std::size_t>(value);
  return n < table.size() ? std::string(table[n]) : std::to_string(n);
}

// An unsigned decimal number that fits `T`.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The value named by the word, or given by its number (0 to 255).
template <typename E>
std::optional<E> value_of(std::span<const std::string_view> table, std::string_view text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == text) return static_cast<E>(i);
  }
  if (const auto n = number<std::uint8_t>(text)) return static_cast<E>(*n);
  return std::nullopt;
}

}  // namespace ovix::app::words
