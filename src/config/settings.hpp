#pragma once

// The settings the rest of the system obeys, and their built-in defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/key_binding.hpp"
#include "theme/color_depth.hpp"
#include "theme/theme.hpp"

namespace ovix::config {

enum class PreviewLayout : std::uint8_t { Unified = 0, Intraline = 1 };
enum class PreviewScope : std::uint8_t { Patch = 0, WholeFile = 1 };
enum class WhitespaceMode : std::uint8_t { Exact = 0, IgnoreAllSpace = 1 };

// How the Preview pane presents diffs.
struct PreviewPreferences {
  PreviewLayout layout = PreviewLayout::Unified;
  PreviewScope scope = PreviewScope::Patch;
  WhitespaceMode whitespace = WhitespaceMode::Exact;
  bool word_wrap = false;
  friend bool operator==(const PreviewPreferences&, const PreviewPreferences&) = default;
};

// The colour mode chosen by configuration; with the detected depth it decides the depth the
// theme is built at.
enum class ColorMode : std::uint8_t { Auto = 0, TrueColor = 1, Ansi256 = 2, Ansi16 = 3, NoColor = 4 };

struct Settings {
  std::vector<KeyBinding> bindings;  // sorted by sequence text
  PreviewPreferences preview;
  theme::Theme theme;
  bool mouse_capture = true;
  bool seamless_pane_controls = true;
  ColorMode color_mode = ColorMode::Auto;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// No bindings, the default preview, the `terminal` theme at the detected depth, both input
// switches on, colour mode Auto.
Settings default_settings(theme::ColorDepth detected);

// Configuration spellings, indexed by the enumerations' values.
inline constexpr std::array<std::string_view, 2> kPreviewLayoutNames{"unified", "intraline"};
inline constexpr std::array<std::string_view, 2> kPreviewScopeNames{"patch", "whole-file"};
inline constexpr std::array<std::string_view, 2> kWhitespaceModeNames{"exact", "ignore-all-space"};
inline constexpr std::array<std::string_view, 5> kColorModeNames{"auto", "true-color", "ansi-256", "ansi-16",
                                                                 "no-color"};
static_assert(kColorModeNames[static_cast<std::size_t>(ColorMode::NoColor)] == "no-color");

std::string_view name_of(PreviewLayout value);
std::string_view name_of(PreviewScope value);
std::string_view name_of(WhitespaceMode value);
std::string_view name_of(ColorMode value);

// The value spelt exactly so (case-sensitive, whole text), or nothing.
std::optional<PreviewLayout> preview_layout_named(std::string_view name);
std::optional<PreviewScope> preview_scope_named(std::string_view name);
std::optional<WhitespaceMode> whitespace_mode_named(std::string_view name);
std::optional<ColorMode> color_mode_named(std::string_view name);

}  // namespace ovix::config
