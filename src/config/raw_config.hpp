#pragma once

// A configuration file read into typed records, values kept exactly as written. Which values are
// allowed is decided later, when the record is resolved into settings.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/toml_error.hpp"

namespace ovix::config {

struct RawAppearance {
  std::optional<std::string> theme{};       // `theme`
  std::optional<std::string> color_mode{};  // `color-mode`
  std::optional<std::string> true_color{};  // `true-color`
  friend bool operator==(const RawAppearance&, const RawAppearance&) = default;
};

struct RawInput {
  std::optional<bool> mouse_capture{};           // `mouse-capture`
  std::optional<bool> seamless_pane_controls{};  // `seamless-pane-controls`
  friend bool operator==(const RawInput&, const RawInput&) = default;
};

struct RawPreview {
  std::optional<std::string> layout{};      // `layout`
  std::optional<std::string> scope{};       // `scope`
  std::optional<std::string> whitespace{};  // `whitespace`
  std::optional<bool> word_wrap{};          // `word-wrap`
  friend bool operator==(const RawPreview&, const RawPreview&) = default;
};

struct RawTrust {
  std::optional<std::vector<std::string>> repositories{};  // file order, duplicates kept
  friend bool operator==(const RawTrust&, const RawTrust&) = default;
};

// Key-sequence text to action-name text. std::string orders by unsigned bytes, which is the
// order the entries are checked in.
using RawKeymap = std::map<std::string, std::string>;

// The whole file. An absent table is distinct from a present empty one: the repository file is
// refused for carrying some tables at all.
struct RawConfig {
  std::optional<RawAppearance> appearance{};
  std::optional<RawInput> input{};
  std::optional<RawPreview> preview{};
  std::optional<RawKeymap> keymap{};
  std::optional<RawTrust> trust{};
  friend bool operator==(const RawConfig&, const RawConfig&) = default;
};

// Reads a whole configuration text. The first error ends the read; no partial record escapes.
std::expected<RawConfig, TomlError> parse_raw_config(std::string_view text);

}  // namespace ovix::config
