/*
 * Builds the default settings and converts enumerators to and from their configuration spellings
 * by index, so each name must stand at the position equal to its enumerator's value.
 */
#include "config/settings.hpp"

#include "theme/terminal_palette.hpp"

namespace ovix::config {

namespace {

template <class Enum, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, Enum value) {
  const auto i = static_cast<std::size_t>(value);
  // A value outside the enumeration gives an empty name instead of a read past the array.
  return i < N ? names[i] : std::string_view{};
}

template <class Enum, std::size_t N>
std::optional<Enum> named_in(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    // The position is the value: "ansi-256" is found at 2, which is ColorMode::Ansi256.
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

Settings default_settings(theme::ColorDepth detected) {
  // The values follow the member order of Settings, and the two `true` are the mouse and pane
  // switches. Swapping members of the same type there would still compile but change their meaning
  // here.
  return Settings{{}, PreviewPreferences{}, theme::terminal_theme(detected), true, true, ColorMode::Auto};
}

std::string_view name_of(PreviewLayout value) { return name_in(kPreviewLayoutNames, value); }
std::string_view name_of(PreviewScope value) { return name_in(kPreviewScopeNames, value); }
std::string_view name_of(WhitespaceMode value) { return name_in(kWhitespaceModeNames, value); }
std::string_view name_of(ColorMode value) { return name_in(kColorModeNames, value); }

std::optional<PreviewLayout> preview_layout_named(std::string_view name) {
  return named_in<PreviewLayout>(kPreviewLayoutNames, name);
}
std::optional<PreviewScope> preview_scope_named(std::string_view name) {
  return named_in<PreviewScope>(kPreviewScopeNames, name);
}
std::optional<WhitespaceMode> whitespace_mode_named(std::string_view name) {
  return named_in<WhitespaceMode>(kWhitespaceModeNames, name);
}
std::optional<ColorMode> color_mode_named(std::string_view name) { return named_in<ColorMode>(kColorModeNames, name); }

}  // namespace ovix::config
