/*
 * Checks how a parsed config is laid over existing settings, without any config files. The helper
 * raw() turns text into a RawConfig and run() passes it to resolve() with a base, a detected
 * colour depth and an origin, which decides whether the user-only tables are allowed. The result
 * is either new settings with a trust list or a single message. Merging is tested by handing the
 * settings of one run to the next as its base.
 */
#include "config/resolve.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "theme/terminal_palette.hpp"

namespace ovix::config {
namespace {

using theme::ColorDepth;
using theme::ThemeId;

// Uses EXPECT because an ASSERT cannot return from a function that yields a value. If the text
// does not parse, the test is marked failed and continues with an empty config instead of reading
// a value that is not there.
RawConfig raw(std::string_view text) {
  auto parsed = parse_raw_config(text);
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().display());
  return parsed.value_or(RawConfig{});
}

// The detected depth and the base are independent: unless a test passes its own base, it is built
// for true colour whatever depth is detected. That default is a temporary, which lives until the
// full calling expression ends and so outlasts the call to resolve().
std::expected<Resolved, std::string> run(std::string_view text, ColorDepth detected = ColorDepth::TrueColor,
                                         ConfigOrigin origin = ConfigOrigin::User,
                                         const Settings& base = default_settings(ColorDepth::TrueColor)) {
  return resolve(base, raw(text), detected, origin);
}

TEST(Resolve, RefusalsInCheckOrder) {
  // Many texts hold two faults, and the expected message shows which check comes first. With both
  // tables in a repository file, `[trust]` is named before `[preview]`; with two bogus colour
  // keys, having both is refused before either value is examined. Matching is exact, so
  // "Terminal", "Exact" and " never" all fail on case or a leading space.
  struct Case {
    std::string text;
    ConfigOrigin origin;
    std::string message;
  } cases[] = {
      {"[trust]\n[preview]\n", ConfigOrigin::Repository, "[trust] is allowed only in user configuration"},
      {"[preview]\n", ConfigOrigin::Repository, "[preview] is allowed only in user configuration"},
      {"[appearance]\ncolor-mode = \"bogus\"\ntrue-color = \"bogus\"\n", ConfigOrigin::User,
       "appearance.color-mode and appearance.true-color cannot both be configured"},
      {"[appearance]\ncolor-mode = \"True-Color\"\n", ConfigOrigin::User,
       "appearance.color-mode has invalid value \"True-Color\"; expected auto, true-color, ansi-256, ansi-16, or "
       "no-color"},
      {"[appearance]\ntrue-color = \"yes\"\n", ConfigOrigin::User,
       "appearance.true-color has invalid value \"yes\"; expected auto, always, or never"},
      // The colour keys are checked before the theme name.
      {"[appearance]\ntheme = \"nope\"\ntrue-color = \" never\"\n", ConfigOrigin::User,
       "appearance.true-color has invalid value \" never\"; expected auto, always, or never"},
      {"[appearance]\ntheme = \"Terminal\"\n", ConfigOrigin::User, "unknown theme \"Terminal\""},
      {"[preview]\nlayout = \"wide\"\n", ConfigOrigin::User,
       "preview.layout has invalid value \"wide\"; expected unified or intraline"},
      {"[preview]\nscope = \"all\"\nlayout = \"unified\"\n", ConfigOrigin::User,
       "preview.scope has invalid value \"all\"; expected patch or whole-file"},
      {"[preview]\nwhitespace = \"Exact\"\n", ConfigOrigin::User,
       "preview.whitespace has invalid value \"Exact\"; expected exact or ignore-all-space"},
      {"[keymap]\ng = \"app.quit\"\ngg = \"app.quit\"\n", ConfigOrigin::User,
       "keymap sequences \"g\" and \"gg\" are ambiguous because one is a prefix of the other"},
      {"[trust]\nrepositories = [\"/ok\", \"repo\"]\n", ConfigOrigin::User,
       "trust.repositories entry \"repo\" must be an absolute canonical path"},
      {"[trust]\nrepositories = [\"\"]\n", ConfigOrigin::User,
       "trust.repositories entry \"\" must be an absolute canonical path"},
      {"[trust]\nrepositories = [\"~/repo\"]\n", ConfigOrigin::User,
       "trust.repositories entry \"~/repo\" must be an absolute canonical path"},
      // Values are quoted with escapes.
      {"[appearance]\ntheme = \"a\\\"b\\\\c\\td\\u0001\"\n", ConfigOrigin::User,
       "unknown theme \"a\\\"b\\\\c\\td\\u{1}\""},
      {"[trust]\nrepositories = [\"re\\npo\"]\n", ConfigOrigin::User,
       "trust.repositories entry \"re\\npo\" must be an absolute canonical path"},
      // An error in an earlier table hides later ones.
      {"[appearance]\ntheme = \"x\"\n[trust]\nrepositories = [\"rel\"]\n", ConfigOrigin::User, "unknown theme \"x\""},
  };
  for (const auto& c : cases) {
    const auto result = run(c.text, ColorDepth::TrueColor, c.origin);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error(), c.message) << c.text;
  }
}

// Follows the two results of the colour keys, the recorded mode and the depth given to the theme.
// `auto` takes the detected depth, while a named mode sets its own. `true-color = "never"` only
// steps down from true colour to 256; a terminal already at 16 colours stays there instead of
// being raised.
TEST(Resolve, ColourModeAndThemeDepth) {
  struct Case {
    std::string appearance;
    ColorDepth detected;
    ColorMode mode;
    ColorDepth depth;
  } cases[] = {
      {"", ColorDepth::Ansi256, ColorMode::Auto, ColorDepth::Ansi256},
      {"color-mode = \"auto\"", ColorDepth::Ansi16, ColorMode::Auto, ColorDepth::Ansi16},
      {"color-mode = \"true-color\"", ColorDepth::Ansi16, ColorMode::TrueColor, ColorDepth::TrueColor},
      {"color-mode = \"ansi-256\"", ColorDepth::TrueColor, ColorMode::Ansi256, ColorDepth::Ansi256},
      {"color-mode = \"ansi-16\"", ColorDepth::TrueColor, ColorMode::Ansi16, ColorDepth::Ansi16},
      {"color-mode = \"no-color\"", ColorDepth::TrueColor, ColorMode::NoColor, ColorDepth::NoColor},
      // NO_COLOR wins over any mode, while the mode is still recorded.
      {"color-mode = \"true-color\"", ColorDepth::NoColor, ColorMode::TrueColor, ColorDepth::NoColor},
      {"true-color = \"auto\"", ColorDepth::Ansi16, ColorMode::Auto, ColorDepth::Ansi16},
      {"true-color = \"always\"", ColorDepth::Ansi16, ColorMode::TrueColor, ColorDepth::TrueColor},
      {"true-color = \"never\"", ColorDepth::TrueColor, ColorMode::Ansi256, ColorDepth::Ansi256},
      {"true-color = \"never\"", ColorDepth::Ansi256, ColorMode::Ansi256, ColorDepth::Ansi256},
      {"true-color = \"never\"", ColorDepth::Ansi16, ColorMode::Ansi16, ColorDepth::Ansi16},
      {"true-color = \"never\"", ColorDepth::NoColor, ColorMode::NoColor, ColorDepth::NoColor},
  };
  for (const auto& c : cases) {
    // The theme line keeps the `[appearance]` table the same in every case, so the rows differ
    // only in the colour key.
    const auto result = run("[appearance]\ntheme = \"catppuccin-mocha\"\n" + c.appearance, c.detected);
    ASSERT_TRUE(result.has_value()) << c.appearance << ": " << result.error();
    EXPECT_EQ(result->settings.color_mode, c.mode) << c.appearance;
    EXPECT_EQ(result->settings.theme.depth, c.depth) << c.appearance;
    EXPECT_EQ(result->settings.theme.id, ThemeId::CatppuccinMocha) << c.appearance;
  }
}

TEST(Resolve, AbsentTablesKeepTheBaseAndAnEmptyAppearanceRebuildsItsTheme) {
  // The base theme has 16 colours while its mode says 256. That mismatch is what separates the two
  // outcomes below: a kept theme still has 16 and a rebuilt one has 256.
  Settings base = default_settings(ColorDepth::TrueColor);
  base.theme = *theme::parse_theme("everforest-light-soft", ColorDepth::Ansi16);
  base.color_mode = ColorMode::Ansi256;
  base.preview.word_wrap = true;
  base.mouse_capture = false;

  const auto untouched = run("", ColorDepth::TrueColor, ConfigOrigin::Repository, base);
  ASSERT_TRUE(untouched.has_value());
  EXPECT_EQ(untouched->settings, base);  // the theme keeps its depth, even one the mode would not give

  // The header alone is enough to rebuild. The theme's id and the mode come from the base, and the
  // mode outranks the detected true colour, so the depth becomes 256.
  const auto rebuilt = run("[appearance]\n", ColorDepth::TrueColor, ConfigOrigin::Repository, base);
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->settings.theme.id, ThemeId::EverforestLightSoft);
  EXPECT_EQ(rebuilt->settings.theme.depth, ColorDepth::Ansi256);
  EXPECT_EQ(rebuilt->settings.color_mode, ColorMode::Ansi256);

  // Overriding one field of a table leaves its neighbours alone: mouse capture stays off and word
  // wrap stays on from the base, while the layout and whitespace mode keep the defaults the base
  // was built with.
  const auto partial = run("[input]\nseamless-pane-controls = false\n[preview]\nscope = \"whole-file\"\n",
                           ColorDepth::TrueColor, ConfigOrigin::User, base);
  ASSERT_TRUE(partial.has_value());
  EXPECT_FALSE(partial->settings.mouse_capture);
  EXPECT_FALSE(partial->settings.seamless_pane_controls);
  EXPECT_EQ(partial->settings.preview,
            (PreviewPreferences{PreviewLayout::Unified, PreviewScope::WholeFile, WhitespaceMode::Exact, true}));
}

TEST(Resolve, TheTerminalThemeReadsThePaletteOnlyAtTrueColour) {
  std::string value = "1";
  for (int i = 0; i < 21; ++i) value += ":12AB9F";
  // The variable has to be set before run() is called, and it stays set for both runs, so the
  // missing palette in the second cannot be blamed on the environment.
  test::ScopedEnv env(theme::kPaletteVariable, value);
  const auto at_true = run("[appearance]\ntheme = \"terminal\"\n", ColorDepth::TrueColor);
  ASSERT_TRUE(at_true.has_value());
  EXPECT_TRUE(at_true->settings.theme.has_palette);
  // The terminal still has true colour here; the mode lowers the theme to 256 colours, and that
  // final depth decides whether the palette is used.
  const auto at_256 = run("[appearance]\ntheme = \"terminal\"\ncolor-mode = \"ansi-256\"\n", ColorDepth::TrueColor);
  ASSERT_TRUE(at_256.has_value());
  EXPECT_FALSE(at_256->settings.theme.has_palette);
  EXPECT_EQ(at_256->settings.theme.id, ThemeId::Terminal);
}

TEST(Resolve, PreviewKeymapAndTrust) {
  // The trust entries have to begin with a slash, but nothing checks that they are canonical:
  // "/a/" is accepted here, although it could not match a canonical path, which has no trailing
  // slash.
  const auto result = run(
      "[preview]\nlayout = \"intraline\"\nscope = \"whole-file\"\nwhitespace = \"ignore-all-space\"\nword-wrap = true\n"
      "[keymap]\n\"<c-q>\" = \"app.quit\"\n"
      "[trust]\nrepositories = [\"/b\", \"/a/\", \"/b\", \"/A\"]\n");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->settings.preview, (PreviewPreferences{PreviewLayout::Intraline, PreviewScope::WholeFile,
                                                          WhitespaceMode::IgnoreAllSpace, true}));
  ASSERT_EQ(result->settings.bindings.size(), 1u);
  EXPECT_EQ(result->settings.bindings[0].sequence, "<c-q>");
  // Kept as written: no trimming of the slash, no case folding; duplicates collapse.
  EXPECT_EQ(result->trusted, (TrustedRepositories{"/A", "/a/", "/b"}));

  // A `[trust]` table without a list is no error for the user's file and trusts nothing.
  const auto no_list = run("[trust]\n");
  ASSERT_TRUE(no_list.has_value());
  EXPECT_TRUE(no_list->trusted.empty());
}

TEST(Resolve, RepositoryBindingsMergeOverTheUsers) {
  auto user = run("[keymap]\ngg = \"motion.top\"\nq = \"app.quit\"\n");
  ASSERT_TRUE(user.has_value());
  // The user's resolved settings serve as the base, as they do when a repository file is applied
  // on top of them.
  const auto replaced = run("[keymap]\ngg = \"motion.bottom\"\n", ColorDepth::TrueColor, ConfigOrigin::Repository,
                            user->settings);
  ASSERT_TRUE(replaced.has_value());
  // Still two bindings: the same sequence replaces the user's entry instead of adding a third, and
  // it keeps the first position, where the new action is then looked up.
  ASSERT_EQ(replaced->settings.bindings.size(), 2u);
  EXPECT_EQ(replaced->settings.bindings[0].action, (KeymapAction{KeymapKind::Motion, 5}));

  // The repository's text has no clash within itself. The check must therefore cover the merged
  // bindings, where `g` is a prefix of the user's `gg`. The user's sequence is named first, unlike
  // in the single-file case above, where `g` comes first.
  const auto ambiguous =
      run("[keymap]\ng = \"app.quit\"\n", ColorDepth::TrueColor, ConfigOrigin::Repository, user->settings);
  ASSERT_FALSE(ambiguous.has_value());
  EXPECT_EQ(ambiguous.error(), "keymap sequences \"gg\" and \"g\" are ambiguous because one is a prefix of the other");
}

}  // namespace
}  // namespace ovix::config
