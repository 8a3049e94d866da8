#pragma once

// The file-type icon and its accent colour for a path, by the path's language; one table for the
// application's width measures and the renderers' rows.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "git/diff/language.hpp"
#include "theme/accent.hpp"

namespace ovix::app {

struct LanguageIcon {
  char32_t code_point = 0;
  theme::Accent accent = theme::Accent::Neutral;
  std::string_view utf8;  // the icon as drawn
  friend constexpr bool operator==(const LanguageIcon& a, const LanguageIcon& b) {
    return a.code_point == b.code_point && a.accent == b.accent;
  }
};

// Indexed by git::diff::language_slot: 0 for no language, then one entry per language.
inline constexpr std::size_t kLanguageIconCount = git::diff::kLanguageCount + 1;
const std::array<LanguageIcon, kLanguageIconCount>& language_icon_table();

LanguageIcon language_icon(std::optional<git::diff::Language> language);
// The icon of a file at `path` (repository-relative).
LanguageIcon language_icon(std::string_view path);
LanguageIcon language_icon(const std::filesystem::path& path);

// Folder rows: open (expanded) and closed (collapsed), both in the blue accent.
inline constexpr LanguageIcon kOpenFolderIcon{0xF07C, theme::Accent::Blue, "\uF07C"};
inline constexpr LanguageIcon kClosedFolderIcon{0xF07B, theme::Accent::Blue, "\uF07B"};

}  // namespace ovix::app
