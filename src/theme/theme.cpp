/*
 * Translates between configured theme names and ThemeId values through one table, and builds a
 * Theme from a name. parse_theme looks the name up, hands the terminal scheme to terminal_theme,
 * and builds the others directly.
 */
#include "theme/theme.hpp"

#include "theme/terminal_palette.hpp"

namespace ovix::theme {
namespace {

// Indexed by ThemeId.
constexpr std::array<std::string_view, kThemeCount> kThemeNames{
    "everforest-dark-hard",  "everforest-dark-medium",  "everforest-dark-soft", "everforest-light-hard",
    "everforest-light-medium", "everforest-light-soft", "terminal",             "catppuccin-mocha",
};
// A name's position in the table is its id, so a shifted entry would select another theme.
static_assert(kThemeNames[static_cast<std::size_t>(ThemeId::Terminal)] == "terminal");
static_assert(kThemeNames[static_cast<std::size_t>(ThemeId::CatppuccinMocha)] == "catppuccin-mocha");

}  // namespace

std::string_view theme_name(ThemeId id) {
  const auto i = static_cast<std::size_t>(id);
  // An id cast from a number of 8 or more yields an empty view instead of an out-of-range read.
  return i < kThemeNames.size() ? kThemeNames[i] : std::string_view{};
}

namespace {

// The theme bearing exactly this name (byte for byte, case-sensitive, untrimmed).
std::optional<ThemeId> theme_id_by_name(std::string_view name) {
  for (std::size_t i = 0; i < kThemeNames.size(); ++i) {
    if (kThemeNames[i] == name) return static_cast<ThemeId>(i);
  }
  return std::nullopt;
}

}  // namespace

std::expected<Theme, UnknownTheme> parse_theme(std::string_view name, ColorDepth depth) {
  const std::optional<ThemeId> id = theme_id_by_name(name);
  if (!id) return std::unexpected(UnknownTheme{std::string(name)});
  if (*id == ThemeId::Terminal) return terminal_theme(depth);
  // has_palette is false here, so the palette is only a filler that must not be read.
  return Theme{false, Palette{}, depth, *id};
}

}  // namespace ovix::theme
