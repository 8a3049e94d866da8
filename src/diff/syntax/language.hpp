#pragma once

// Which language a file is written in, decided from its path alone: a few exact file names
// first, then the extension, both compared byte for byte (case-sensitive).

#include <concepts>
#include <filesystem>
#include <optional>
#include <string_view>

#include "git/diff/language.hpp"

namespace ovix::diff::syntax {

using git::diff::Language;

std::string_view display_name(Language language);

// The language of a repository-relative path. The file name is the last component (empty and
// `.` components do not count; `..` or no component at all means no file name). A file name that
// is `.env` or begins with `.env.`, or is a listed file name, decides; otherwise the text after
// its last dot, unless that dot is the first byte. A name that is not valid UTF-8 is matched by
// its extension only, which must itself be valid UTF-8. Allocates nothing.
std::optional<Language> language_for_path(std::string_view path);

template <typename P>
  requires std::same_as<P, std::filesystem::path>
std::optional<Language> language_for_path(const P& path) {
  return language_for_path(std::string_view(path.native()));
}

inline std::optional<Language> language_for_path(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  return language_for_path(std::string_view(path->native()));
}

}  // namespace ovix::diff::syntax
