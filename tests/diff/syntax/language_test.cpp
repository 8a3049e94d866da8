// Language detection from paths.
#include <gtest/gtest.h>

#include "diff/syntax/language.hpp"

namespace ovix::diff::syntax {
namespace {

TEST(LanguageForPath, FileNamesThenExtensions) {
  struct Case {
    std::string_view path;
    std::optional<Language> language;
  };
  constexpr std::optional<Language> kNone;
  const Case cases[] = {
      // `.env` and the `.env.` prefix; the extension `env`; nothing else near it.
      {".env", Language::Env},
      {".env.local", Language::Env},
      {"config/.env.production", Language::Env},
      {".env.", Language::Env},
      {"prod.env", Language::Env},
      {".envrc", kNone},
      {".ENV", kNone},
      {".en", kNone},
      // Exact, case-sensitive file names.
      {"home/.bashrc", Language::Bash},
      {".bash_profile", Language::Bash},
      {"bashrc", kNone},
      {".zshrc", kNone},
      {"Jenkinsfile", Language::Groovy},
      {"jenkinsfile", kNone},
      {"Jenkinsfile.groovy", Language::Groovy},
      {"CMakeLists.txt", Language::Cmake},
      {"sub/CMakeLists.txt", Language::Cmake},
      {"cmakelists.txt", kNone},
      {"notes.txt", kNone},
      // Extensions: the text after the last dot, compared exactly.
      {"include/x.h", Language::Cpp},
      {"src/x.c", kNone},
      {"README.md", Language::Markdown},
      {"README.MD", kNone},
      {"README.markdown", kNone},
      {"types.d.ts", Language::TypeScript},
      {"app.component.tsx", Language::Tsx},
      {"Project.vcxproj.filters", Language::Xml},
      {"Directory.Build.props", Language::Xml},
      {"lib.rs", Language::Rust},
      {"a.scss", Language::Scss},
      {"a.yml", Language::Yaml},
      {"tool.ps1", Language::Powershell},
      {"a. rs", kNone},
      {"a.rs ", kNone},
      // No language at all.
      {"Makefile", kNone},
      {"Dockerfile", kNone},
      {"trailing.", kNone},
      {"src/..", kNone},
      {"..", kNone},
      {"", kNone},
      {"/", kNone},
      // The last component decides, whatever the folders are called; empty and `.` components
      // are not components.
      {"x.rs/Makefile", kNone},
      {"lib.rs/", Language::Rust},
      {"src/main.py/.", Language::Python},
      {"src.d/ts", kNone},
      // A name that is not UTF-8 still has its extension; an extension that is not has nothing.
      {"caf\xe9.rs", Language::Rust},
      {".env\xff", kNone},
      {".env.\xff", kNone},  // not UTF-8: no file-name rule, and the extension is not UTF-8 either
      {"x.r\xffs", kNone},
      {"\xff/.bashrc", Language::Bash},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language_for_path(c.path), c.language) << '"' << c.path << '"';
  }
}

TEST(LanguageForPath, OptionalAndFilesystemPaths) {
  EXPECT_EQ(language_for_path(std::optional<std::filesystem::path>{}), std::nullopt);
  EXPECT_EQ(language_for_path(std::optional<std::filesystem::path>{"a/b.json"}), Language::Json);
  EXPECT_EQ(language_for_path(std::filesystem::path("a/b.toml")), Language::Toml);
}

TEST(LanguageNames, MessageAndDisplayNamesDiffer) {
  struct Case {
    Language language;
    std::string_view name;
    std::string_view display;
  };
  const Case cases[] = {
      {Language::Rust, "Rust", "Rust"},        {Language::Tsx, "Tsx", "TSX"},
      {Language::Cpp, "Cpp", "C/C++"},         {Language::Powershell, "Powershell", "PowerShell"},
      {Language::Cmake, "Cmake", "CMake"},     {Language::Scss, "Scss", "SCSS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(git::diff::language_name(c.language), c.name);
    EXPECT_EQ(display_name(c.language), c.display);
  }
  // Per-language tables keep "none" in front.
  EXPECT_EQ(git::diff::language_slot(std::nullopt), 0u);
  EXPECT_EQ(git::diff::language_slot(Language::Rust), 1u);
  EXPECT_EQ(git::diff::language_slot(Language::Scss), 20u);
}

}  // namespace
}  // namespace ovix::diff::syntax
