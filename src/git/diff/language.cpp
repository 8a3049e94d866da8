/*
 * Looks a language's name up by its enumerator number, so kNames must keep the enumerators' order.
 */
#include "git/diff/language.hpp"

#include <array>

namespace ovix::git::diff {

namespace {

// A shorter list would still compile, leaving empty names at its end.
constexpr std::array<std::string_view, kLanguageCount> kNames{
    "Rust", "TypeScript", "Tsx",        "JavaScript", "Groovy", "Cpp",   "Markdown", "Toml", "Json", "Yaml",
    "Python", "Html",     "Xml",        "Ini",        "Powershell", "Bash", "Env",   "Cmake", "Css", "Scss",
};

}  // namespace

std::string_view language_name(Language language) { return kNames[static_cast<std::size_t>(language)]; }

}  // namespace ovix::git::diff
