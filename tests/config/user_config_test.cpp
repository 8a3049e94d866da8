/*
 * Checks where the user configuration is looked for and what loading it yields. The location rules
 * are tried on plain values first and then through the process environment. Loading takes an
 * optional path and a colour depth, and returns a state with settings, status and diagnostics,
 * plus the list of trusted repositories. In the failures tried here the settings are the complete
 * defaults for the given depth, with one diagnostic giving the reason, so a partly valid file is
 * never half applied.
 */
#include "config/user_config.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

using theme::ColorDepth;
using theme::ThemeId;

// The three values are the `OVIX_CONFIG` override, `XDG_CONFIG_HOME` and `HOME`, in order of
// precedence. An override that is set decides alone, even when empty or relative. An XDG value
// counts only if absolute; otherwise `.config` under the home directory is used, and with no
// usable home there is no path.
TEST(UserConfigLocation, Rules) {
  using P = std::optional<std::filesystem::path>;
  struct Case {
    ConfigLocationEnv env;
    P path;
  } cases[] = {
      {{"/x/my.toml", "/xdg", "/home/u"}, "/x/my.toml"},
      {{"rel/my.toml", "/xdg", "/home/u"}, "rel/my.toml"},  // used as given
      {{"", "/xdg", "/home/u"}, std::nullopt},             // set but empty: no path at all
      {{std::nullopt, "/xdg", "/home/u"}, "/xdg/ovix/config.toml"},
      {{std::nullopt, "xdg", "/home/u"}, "/home/u/.config/ovix/config.toml"},  // relative XDG is ignored
      {{std::nullopt, "", "/home/u"}, "/home/u/.config/ovix/config.toml"},
      {{std::nullopt, std::nullopt, "/home/u"}, "/home/u/.config/ovix/config.toml"},
      {{std::nullopt, "xdg", ""}, std::nullopt},
      {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(locate_user_config(c.env), c.path) << c.path.value_or("none");
}

TEST(UserConfigLocation, ReadsTheProcessEnvironment) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The test relies on its surroundings: `XDG_CONFIG_HOME` must be set to an absolute path and
  // `OVIX_CONFIG` must be unset, since an override would win over it.
  ASSERT_NE(xdg, nullptr);
  EXPECT_EQ(user_config_path(), std::filesystem::path(xdg) / "ovix" / "config.toml");
  {
    // The inner block ends this override before the next one is set, so the two do not overlap.
    test::ScopedEnv env("OVIX_CONFIG", "");
    EXPECT_EQ(user_config_path(), std::nullopt);
  }
  test::ScopedEnv env("OVIX_CONFIG", "some.toml");
  EXPECT_EQ(user_config_path(), std::filesystem::path("some.toml"));
}

class LoadUserConfig : public ::testing::Test {
 protected:
  // Writes the text and loads it from the same path each time, so a later call in one test
  // replaces the earlier file.
  UserConfigLoad load(std::string_view text, ColorDepth depth = ColorDepth::TrueColor) {
    dir_.write("config.toml", text);
    return load_user_config(path(), depth);
  }
  std::filesystem::path path() const { return dir_ / "config.toml"; }
  test::TempDir dir_;
};

TEST_F(LoadUserConfig, EveryFailureGivesTheDefaultsAndOneDiagnostic) {
  // Taken at a depth other than the fixture's default, so the comparison also shows that the depth
  // passed in reaches the fallback settings.
  const auto defaults = default_settings(ColorDepth::Ansi256);
  // The status separates three kinds of failure: no file is Missing and merely informative, bytes
  // that cannot be read as text are Unavailable, and text that reads but fails parsing, the schema
  // or validation is Invalid.
  struct Case {
    std::string name;
    std::optional<std::string> text;  // nothing: no file
    UserConfigStatus status;
    DiagnosticSeverity severity;
    std::string message;
  } cases[] = {
      {"missing", std::nullopt, UserConfigStatus::Missing, DiagnosticSeverity::Info,
       "file is missing; built-in defaults are active"},
      {"not utf-8", std::string("[appearance]\ntheme = \"\xff\"\n"), UserConfigStatus::Unavailable,
       DiagnosticSeverity::Error, "could not read file: file content is not valid UTF-8; built-in defaults are active"},
      {"not toml", std::string("[x\n"), UserConfigStatus::Invalid, DiagnosticSeverity::Error,
       "could not parse TOML: line 1, column 3:\n  [x\n    ^\nError while parsing table header: expected ']', saw "
       "'\\n'; built-in defaults are active"},
      {"schema", std::string("editor = 1\n"), UserConfigStatus::Invalid, DiagnosticSeverity::Error,
       "could not parse TOML: line 1, column 1:\n  editor = 1\n  ^^^^^^\nunknown field `editor`, expected one of "
       "`appearance`, `input`, `preview`, `keymap`, `trust`; built-in defaults are active"},
      // A valid theme next to a bad value is not applied either.
      {"validation",
       std::string("[appearance]\ntheme = \"catppuccin-mocha\"\n[input]\nmouse-capture = false\n"
                   "[preview]\nlayout = \"wide\"\n"),
       UserConfigStatus::Invalid, DiagnosticSeverity::Error,
       "preview.layout has invalid value \"wide\"; expected unified or intraline; built-in defaults are active"},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case keeps one case's file from being found by another, above all
    // by the one that expects none.
    test::TempDir dir;
    if (c.text) dir.write("config.toml", *c.text);
    const auto loaded = load_user_config(dir / "config.toml", ColorDepth::Ansi256);
    EXPECT_EQ(loaded.state.user_status, c.status) << c.name;
    EXPECT_EQ(loaded.state.settings, defaults) << c.name;
    EXPECT_EQ(loaded.state.user_path, dir / "config.toml") << c.name;
    EXPECT_EQ(loaded.state.repository_config, RepositoryConfigState{RepositoryConfigNone{}}) << c.name;
    EXPECT_EQ(loaded.state.diagnostics, (std::vector<ConfigDiagnostic>{
                                            {DiagnosticSource::user(dir / "config.toml"), c.message, c.severity}}))
        << c.name;
    // A file that fails to load grants no trust, whatever it may list.
    EXPECT_TRUE(loaded.trusted.empty()) << c.name;
  }
}

TEST_F(LoadUserConfig, UnreadableAndNoPath) {
  // Something exists at this path but cannot be read as a file, so the status is Unavailable and
  // not Missing.
  std::filesystem::create_directory(dir_ / "folder.toml");
  const auto folder = load_user_config(dir_ / "folder.toml", ColorDepth::TrueColor);
  EXPECT_EQ(folder.state.user_status, UserConfigStatus::Unavailable);
  ASSERT_EQ(folder.state.diagnostics.size(), 1u);
  EXPECT_EQ(folder.state.diagnostics[0].message,
            "could not read file: Is a directory (os error 21); built-in defaults are active");

  // Having no path at all is a warning and not an error. Its source is the path lookup, as there
  // is no file to name, and the status text puts that source before the message.
  const auto none = load_user_config(std::nullopt, ColorDepth::NoColor);
  EXPECT_EQ(none.state.user_status, UserConfigStatus::Unavailable);
  EXPECT_EQ(none.state.user_path, std::nullopt);
  EXPECT_EQ(none.state.settings, default_settings(ColorDepth::NoColor));
  EXPECT_EQ(none.state.diagnostics,
            (std::vector<ConfigDiagnostic>{{DiagnosticSource::user_path(),
                                            "no platform user-config path is available; built-in defaults are active",
                                            DiagnosticSeverity::Warning}}));
  EXPECT_EQ(status_text(none.state),
            "user config path: no platform user-config path is available; built-in defaults are active");
}

TEST_F(LoadUserConfig, ValidFilesLoadWithoutDiagnostics) {
  // A file with no settings is still a loaded one: no diagnostic, no status text, and the defaults
  // for the depth.
  for (const char* text : {"", "# only a comment\n\n"}) {
    const auto loaded = load(text, ColorDepth::Ansi16);
    EXPECT_EQ(loaded.state.user_status, UserConfigStatus::Loaded);
    EXPECT_TRUE(loaded.state.diagnostics.empty());
    EXPECT_EQ(loaded.state.settings, default_settings(ColorDepth::Ansi16));
    EXPECT_EQ(status_text(loaded.state), std::nullopt);
  }
  // Uses all five tables at once, with values that must each arrive in their own place in the
  // result.
  const auto full = load(
      "[appearance]\ntheme = \"catppuccin-mocha\"\n[input]\nmouse-capture = false\n"
      "[preview]\nword-wrap = true\n[keymap]\nQ = \"app.quit\"\n[trust]\nrepositories = [\"/r\"]\n",
      ColorDepth::Ansi256);
  EXPECT_EQ(full.state.user_status, UserConfigStatus::Loaded);
  EXPECT_TRUE(full.state.diagnostics.empty());
  EXPECT_EQ(full.state.settings.theme.id, ThemeId::CatppuccinMocha);
  EXPECT_EQ(full.state.settings.theme.depth, ColorDepth::Ansi256);
  // The file says nothing about the colour mode, so choosing a theme leaves it on automatic.
  EXPECT_EQ(full.state.settings.color_mode, ColorMode::Auto);
  EXPECT_FALSE(full.state.settings.mouse_capture);
  EXPECT_TRUE(full.state.settings.preview.word_wrap);
  ASSERT_EQ(full.state.settings.bindings.size(), 1u);
  // Trusted paths are returned beside the state and not inside its settings. `/r` is passed on as
  // written.
  EXPECT_EQ(full.trusted, TrustedRepositories{"/r"});
}

}  // namespace
}  // namespace ovix::config
