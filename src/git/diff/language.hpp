#pragma once

// The languages the Preview highlights. A file's language is chosen from its path alone
// (diff/syntax/language.hpp); here is only the value, its name and its table slot.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ovix::git::diff {

enum class Language : std::uint8_t {
  Rust,
  TypeScript,
  Tsx,
  JavaScript,
  Groovy,
  Cpp,
  Markdown,
  Toml,
  Json,
  Yaml,
  Python,
  Html,
  Xml,
  Ini,
  Powershell,
  Bash,
  Env,
  Cmake,
  Css,
  Scss,
};
inline constexpr std::size_t kLanguageCount = 20;
static_assert(static_cast<std::size_t>(Language::Scss) + 1 == kLanguageCount);

// The byte an optional language is stored in: the language's number, 255 for none.
inline constexpr std::uint8_t kNoLanguageByte = 255;
constexpr std::uint8_t language_byte(std::optional<Language> language) {
  return language ? static_cast<std::uint8_t>(*language) : kNoLanguageByte;
}

// The index of a per-language table that holds an entry for "no language" first: the byte plus
// one, wrapping, so none is 0 and Rust is 1.
constexpr std::size_t language_slot(std::optional<Language> language) {
  return static_cast<std::uint8_t>(language_byte(language) + 1);
}

// The enumerator's name as messages print it: "Rust", "Tsx", "Cpp", "Powershell", "Cmake".
std::string_view language_name(Language language);

}  // namespace ovix::git::diff
