/*
 * Decides a file's language from a constant table with one row per language. language_for_path
 * takes the last path component, tries the whole-name rules, then the text after the last dot,
 * each lookup a linear walk through find(). Checks at compile time keep the rows in enum order, so
 * display_name can index them directly, and keep names unique, so the order of rows cannot change
 * what find() answers.
 */
#include "diff/syntax/language.hpp"

#include <array>
#include <cstddef>
#include <span>

#include "git/path_order.hpp"
#include "platform/utf8.hpp"

namespace ovix::diff::syntax {

namespace {

struct LanguageRow {
  Language language;
  std::string_view display_name;                 // "C/C++", "TSX", "PowerShell"
  std::span<const std::string_view> extensions;  // without the leading dot
  std::span<const std::string_view> file_names;  // exact file names
};

using Names = std::span<const std::string_view>;

constexpr std::string_view kRust[] = {"rs"};
constexpr std::string_view kTypeScript[] = {"ts"};
constexpr std::string_view kTsx[] = {"tsx"};
constexpr std::string_view kJavaScript[] = {"js", "mjs", "cjs"};
constexpr std::string_view kGroovy[] = {"groovy"};
constexpr std::string_view kGroovyNames[] = {"Jenkinsfile"};
// No row is for C alone, so a header ending in `h` counts as C/C++.
constexpr std::string_view kCpp[] = {"cpp", "cc", "cxx", "hpp", "h", "hh"};
constexpr std::string_view kMarkdown[] = {"md"};
constexpr std::string_view kToml[] = {"toml"};
constexpr std::string_view kJson[] = {"json"};
constexpr std::string_view kYaml[] = {"yaml", "yml"};
constexpr std::string_view kPython[] = {"py", "pyi"};
constexpr std::string_view kHtml[] = {"html", "htm"};
constexpr std::string_view kXml[] = {"xml",   "csproj",  "fsproj", "vbproj",  "vcxproj", "props",       "targets",
                                     "filters", "proj", "resx",   "ruleset", "nuspec",  "vsixmanifest"};
constexpr std::string_view kIni[] = {"ini"};
constexpr std::string_view kPowershell[] = {"ps1", "psm1", "psd1"};
constexpr std::string_view kBash[] = {"sh", "bash"};
constexpr std::string_view kBashNames[] = {".bashrc", ".bash_profile"};
constexpr std::string_view kEnv[] = {"env"};
// `.env` itself is listed for completeness; the `.env` prefix rule already matches it.
constexpr std::string_view kEnvNames[] = {".env"};
constexpr std::string_view kCmake[] = {"cmake"};
constexpr std::string_view kCmakeNames[] = {"CMakeLists.txt"};
constexpr std::string_view kCss[] = {"css"};
constexpr std::string_view kScss[] = {"scss"};

// Sized by the number of languages: a surplus row does not compile, and a forgotten one leaves a
// zeroed row at the end that rows_in_order rejects.
constexpr std::array<LanguageRow, git::diff::kLanguageCount> kRows{{
    {Language::Rust, "Rust", kRust, {}},
    {Language::TypeScript, "TypeScript", kTypeScript, {}},
    {Language::Tsx, "TSX", kTsx, {}},
    {Language::JavaScript, "JavaScript", kJavaScript, {}},
    {Language::Groovy, "Groovy", kGroovy, kGroovyNames},
    {Language::Cpp, "C/C++", kCpp, {}},
    {Language::Markdown, "Markdown", kMarkdown, {}},
    {Language::Toml, "TOML", kToml, {}},
    {Language::Json, "JSON", kJson, {}},
    {Language::Yaml, "YAML", kYaml, {}},
    {Language::Python, "Python", kPython, {}},
    {Language::Html, "HTML", kHtml, {}},
    {Language::Xml, "XML", kXml, {}},
    {Language::Ini, "INI", kIni, {}},
    {Language::Powershell, "PowerShell", kPowershell, {}},
    {Language::Bash, "Bash", kBash, kBashNames},
    {Language::Env, "Env", kEnv, kEnvNames},
    {Language::Cmake, "CMake", kCmake, kCmakeNames},
    {Language::Css, "CSS", kCss, {}},
    {Language::Scss, "SCSS", kScss, {}},
}};

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].language) != i) return false;
  }
  return true;
}
static_assert(rows_in_order());

// Every name must decide one language only.
constexpr bool names_unique(Names LanguageRow::*list) {
  // Each name is compared only with those after it: from i + 1 in its own row, from 0 in later
  // rows. No name meets itself and each pair is met once, so a repeat within one row fails the
  // build just as one across two rows does.
  for (std::size_t a = 0; a < kRows.size(); ++a) {
    for (std::size_t i = 0; i < (kRows[a].*list).size(); ++i) {
      for (std::size_t b = a; b < kRows.size(); ++b) {
        for (std::size_t j = (b == a ? i + 1 : 0); j < (kRows[b].*list).size(); ++j) {
          if ((kRows[a].*list)[i] == (kRows[b].*list)[j]) return false;
        }
      }
    }
  }
  return true;
}
static_assert(names_unique(&LanguageRow::extensions));
static_assert(names_unique(&LanguageRow::file_names));

// The member pointer selects the column to search, so one loop serves both extensions and file
// names.
std::optional<Language> find(Names LanguageRow::*list, std::string_view name) {
  for (const LanguageRow& row : kRows) {
    for (std::string_view candidate : row.*list) {
      if (candidate == name) return row.language;
    }
  }
  return std::nullopt;
}

// The last component of the path; none when there is none or it is a parent reference.
std::optional<std::string_view> file_name(std::string_view path) {
  git::PathComponents components(path);
  std::optional<std::string_view> last;
  for (std::string_view component; components.next(component);) last = component;
  // An empty optional does not equal "..", so a path without components passes this test and
  // returns empty on the next line.
  if (last == "..") return std::nullopt;
  return last;
}

}  // namespace

// The enum value is the index, with no range check: it must be one of the listed languages.
std::string_view display_name(Language language) { return kRows[static_cast<std::size_t>(language)].display_name; }

std::optional<Language> language_for_path(std::string_view path) {
  const std::optional<std::string_view> name = file_name(path);
  if (!name) return std::nullopt;
  if (platform::is_valid_utf8(*name)) {
    // ".env.json" is Env, not JSON, because this runs before the extension is looked at.
    // ".environment" does not match, since the prefix includes the second dot.
    if (*name == ".env" || name->starts_with(".env.")) return Language::Env;
    // Whole names come before extensions: "CMakeLists.txt" is found here, while "txt" is in no
    // extension list.
    if (auto language = find(&LanguageRow::file_names, *name)) return language;
  }
  const std::size_t dot = name->rfind('.');
  // "Makefile" has no dot and ".gitignore" has its only dot first, so neither has an extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name->substr(dot + 1);
  // "main." ends in its dot and leaves nothing to look up. The extension is checked separately
  // because the whole name may have failed the check above on bytes before the dot, and such a
  // name ending in ".rs" is still Rust.
  if (extension.empty() || !platform::is_valid_utf8(extension)) return std::nullopt;
  return find(&LanguageRow::extensions, extension);
}

}  // namespace ovix::diff::syntax
