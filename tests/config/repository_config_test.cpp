/*
 * Runs the path from files on disk to a final ConfigState: load_user_config reads the user's file
 * and its trust list, then apply_repository_config decides what a repository's .ovix.toml may
 * change. The outcomes covered are no file, untrusted, rejected and applied. The fixture's apply()
 * performs both steps and keeps a copy of the user's settings and diagnostics from between them.
 * The checks for an ignored file compare against that copy, so apply() has to run before them, and
 * again after a file is changed.
 */
#include "config/repository_config.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/config_file.hpp"
#include "config/raw_config.hpp"
#include "config/user_config.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

namespace fs = std::filesystem;
using theme::ColorDepth;
using theme::ThemeId;

// A user file and a repository folder under one temporary folder (itself canonical only after
// realpath, since the system temporary folder may sit behind a link).
class RepositoryConfig : public ::testing::Test {
 protected:
  // The folder has to exist before its canonical path is taken, because the result is dereferenced
  // without a check. The user file starts with one binding and no trust list, so a repository is
  // untrusted until a test calls trust().
  RepositoryConfig() {
    fs::create_directory(dir_ / "repo");
    repo_ = *canonical_repository_path(dir_ / "repo");
    dir_.write("config.toml", "[keymap]\ngg = \"motion.top\"\n");
  }

  // Replaces the whole user file, so just the latest entry is trusted, and it takes effect at the
  // next apply(). The `gg` binding is written again so that tests can see it survive. The entry
  // goes into a TOML string unescaped and so must hold no quote or backslash.
  void trust(const std::string& entry) {
    dir_.write("config.toml", "[keymap]\ngg = \"motion.top\"\n[trust]\nrepositories = [\"" + entry + "\"]\n");
  }
  void trust_repo() { trust(repo_.string()); }
  void repo_file(std::string_view text) { dir_.write("repo/.ovix.toml", text); }

  // Loads the user file afresh on each call. The settings and diagnostics are copied before
  // loaded.state is moved from; taken afterwards, they could be empty and the comparisons would
  // mean nothing.
  ConfigState apply(const fs::path& repository) {
    auto loaded = load_user_config(dir_ / "config.toml", ColorDepth::TrueColor);
    user_settings_ = loaded.state.settings;
    user_diagnostics_ = loaded.state.diagnostics;
    return apply_repository_config(std::move(loaded.state), std::move(loaded.trusted), repository,
                                   ColorDepth::TrueColor);
  }
  // Passes the folder as the temporary folder names it, while the expected states use repo_. The
  // tests therefore also check that the path is made canonical before it is reported or matched.
  ConfigState apply() { return apply(dir_ / "repo"); }
  fs::path file() const { return repo_ / ".ovix.toml"; }
  RepositoryConfigState applied() const { return RepositoryConfigApplied{repo_, file()}; }
  RepositoryConfigState rejected() const { return RepositoryConfigRejected{repo_, file()}; }
  // The flag says whether trusting can be offered at all. The last argument holds what trusting
  // would apply, or the reason why it would apply nothing.
  RepositoryConfigState untrusted(bool possible, std::expected<RawConfig, std::string> would_apply = RawConfig{}) const {
    return RepositoryConfigUntrusted{repo_, file(), possible, std::move(would_apply)};
  }

  // The repository file was ignored: the user's settings and diagnostics stay, one diagnostic
  // about the file in front.
  void expect_ignored(const ConfigState& state, DiagnosticSeverity severity, const std::string& message) {
    // Settings are compared whole, so a single value leaking from the ignored file fails the test.
    EXPECT_EQ(state.settings, user_settings_);
    // The count is asserted before the first entry is read. An ASSERT in a helper leaves only the
    // helper, so the calling test carries on after a failure.
    ASSERT_EQ(state.diagnostics.size(), user_diagnostics_.size() + 1);
    EXPECT_EQ(state.diagnostics[0], (ConfigDiagnostic{DiagnosticSource::repository(file()), message, severity}));
  }

  test::TempDir dir_;
  fs::path repo_;
  // This copy and the one below belong to the latest apply() and are overwritten by the next.
  Settings user_settings_;
  std::vector<ConfigDiagnostic> user_diagnostics_;
};

TEST_F(RepositoryConfig, AbsentFileChangesNothing) {
  const auto state = apply();
  EXPECT_EQ(state.repository_config, RepositoryConfigState{RepositoryConfigNone{}});
  EXPECT_TRUE(state.diagnostics.empty());
  EXPECT_EQ(state.settings, user_settings_);
  EXPECT_EQ(state.user_status, UserConfigStatus::Loaded);
}

TEST_F(RepositoryConfig, ALinkFolderOrFifoIsRejectedWithoutReading) {
  // Trust is granted first, so a rejection can come only from the kind of file and not from a
  // missing trust entry. The link's target is a valid config with another theme, which would show
  // in the settings if the link were followed.
  trust_repo();
  dir_.write("elsewhere.toml", "[appearance]\ntheme = \"catppuccin-mocha\"\n");
  struct Case {
    const char* name;
    // Creation is deferred to the loop because the three kinds use the same path and cannot exist
    // together.
    std::function<void()> make;
  } cases[] = {
      {"link", [&] { fs::create_symlink(dir_ / "elsewhere.toml", file()); }},
      {"folder", [&] { fs::create_directory(file()); }},
      // Reading a FIFO would wait for a writer for ever.
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    // Does nothing on the first pass. Later it removes a link without touching its target, and a
    // folder as well as a plain file.
    fs::remove_all(file());
    c.make();
    const auto state = apply();
    EXPECT_EQ(state.repository_config, rejected()) << c.name;
    expect_ignored(state, DiagnosticSeverity::Error, "must be a regular non-symlink file; source was ignored");
    EXPECT_EQ(status_text(state), "CONFIG ERROR \u00b7 repository config " + file().string()) << c.name;
  }
}

TEST_F(RepositoryConfig, UntrustedFileIsIgnoredWithAWarning) {
  repo_file("[appearance]\ntheme = \"catppuccin-mocha\"\n");
  // The theme is expected as raw text, since an untrusted file is reported in its parsed form.
  const RawConfig theme{.appearance = RawAppearance{.theme = "catppuccin-mocha"}};
  const auto state = apply();
  EXPECT_EQ(state.repository_config, untrusted(true, theme));
  expect_ignored(state, DiagnosticSeverity::Warning,
                 "source was ignored because exact canonical repository " + repo_.string() + " is not allowlisted");
  EXPECT_EQ(status_text(state), "UNTRUSTED \u00b7 " + file().string() + " ignored for exact canonical repo " +
                                    repo_.string() + " \u00b7 t/Trust applies only this path");

  // Without a usable user file, trust cannot be offered.
  dir_.write("config.toml", "[preview]\nlayout = \"wide\"\n");
  // The user file now parses but has a layout that resolving refuses, which makes it invalid. The
  // two diagnostics are one for the user file and one for the repository file.
  const auto invalid = apply();
  EXPECT_EQ(invalid.repository_config, untrusted(false, theme));
  EXPECT_EQ(invalid.user_status, UserConfigStatus::Invalid);
  EXPECT_EQ(invalid.diagnostics.size(), 2u);
  fs::remove(dir_ / "config.toml");
  // A missing user file is not the same as an invalid one: trusting can still be offered.
  const auto missing = apply();
  EXPECT_EQ(missing.repository_config, untrusted(true, theme));
}

// Reading the untrusted file runs nothing; it tells what trusting would apply, or why nothing.
TEST_F(RepositoryConfig, AnUntrustedFileIsReadForWhatTrustingWouldApplyOnly) {
  struct Case {
    std::string text;
    // For a failure this holds just the start of the expected reason, because the rest may be the
    // reader's or the resolver's wording.
    std::expected<RawConfig, std::string> would_apply;
  };
  const std::vector<Case> cases{
      {"[appearance]\ntheme = \"catppuccin-mocha\"\n[keymap]\ngx = \"app.quit\"\n",
       RawConfig{.appearance = RawAppearance{.theme = "catppuccin-mocha"}, .keymap = RawKeymap{{"gx", "app.quit"}}}},
      {"", RawConfig{}},
      {"[trust]\nrepositories = []\n", std::unexpected("[trust] is allowed only in user configuration")},
      {"[appearance]\ntheme = \"no-such-theme\"\n", std::unexpected("")},
      {"[appearance\n", std::unexpected("could not parse TOML: ")},
      {"# caf\xe9\n", std::unexpected("could not read file: file content is not valid UTF-8")},
  };
  for (const auto& c : cases) {
    repo_file(c.text);
    const auto state = apply();
    // The state is checked before the pointer is used, as get_if gives null for any other outcome.
    // The local name hides the fixture's untrusted() inside this loop.
    const auto* untrusted = std::get_if<RepositoryConfigUntrusted>(&state.repository_config);
    ASSERT_NE(untrusted, nullptr) << c.text;
    // The warning is the same for a good and a broken file; what is wrong with the content appears
    // only in would_apply.
    expect_ignored(state, DiagnosticSeverity::Warning,
                   "source was ignored because exact canonical repository " + repo_.string() + " is not allowlisted");
    if (c.would_apply) {
      EXPECT_EQ(untrusted->would_apply, c.would_apply) << c.text;
    } else {
      ASSERT_FALSE(untrusted->would_apply.has_value()) << c.text;
      EXPECT_TRUE(untrusted->would_apply.error().starts_with(c.would_apply.error()))
          << c.text << ": " << untrusted->would_apply.error();
      // That ending belongs to diagnostics about a trusted file that was refused, and must not be
      // carried into this reason.
      EXPECT_FALSE(untrusted->would_apply.error().ends_with("; source was ignored")) << c.text;
    }
  }
}

TEST_F(RepositoryConfig, OnlyTheExactCanonicalPathIsTrusted) {
  repo_file("[appearance]\ntheme = \"catppuccin-mocha\"\n");
  fs::create_directory_symlink(repo_, dir_ / "via-link");
  // The parent is made canonical first, so the last component is the only link in the path and the
  // only reason for the entry not to match.
  const fs::path link = *canonical_repository_path(dir_.path()) / "via-link";
  // On a file system that ignores case this names the same folder, and it must still not match.
  const fs::path upper = repo_.parent_path() / "REPO";
  for (const std::string& entry : {repo_.string() + "/", link.string(), repo_.string() + "/.", upper.string()}) {
    trust(entry);
    EXPECT_TRUE(std::holds_alternative<RepositoryConfigUntrusted>(apply().repository_config)) << entry;
  }
  // The repository itself may be named by any path that leads to it.
  trust_repo();
  // With the exact entry in place, the repository may be given through a link, a trailing slash or
  // a `..` step. Each spelling has to lead to the same canonical path in the result.
  for (const fs::path& given : {dir_ / "repo", link, dir_ / "repo/", dir_ / "repo/../repo"}) {
    const auto state = apply(given);
    EXPECT_EQ(state.repository_config, applied()) << given;
    EXPECT_EQ(state.settings.theme.id, ThemeId::CatppuccinMocha);
  }
}

TEST_F(RepositoryConfig, TrustedFileApplies) {
  trust_repo();
  repo_file(
      "[appearance]\ntheme = \"everforest-dark-soft\"\ntrue-color = \"never\"\n[input]\nmouse-capture = false\n"
      "[keymap]\nq = \"app.quit\"\n");
  // Both files contribute: `true-color = "never"` lowers the detected true colour to 256 colours,
  // and the repository's `q` joins the user's `gg`, giving two bindings.
  const auto state = apply();
  EXPECT_EQ(state.repository_config, applied());
  EXPECT_TRUE(state.diagnostics.empty());
  EXPECT_EQ(status_text(state), std::nullopt);
  EXPECT_EQ(state.settings.theme.id, ThemeId::EverforestDarkSoft);
  EXPECT_EQ(state.settings.theme.depth, ColorDepth::Ansi256);
  EXPECT_FALSE(state.settings.mouse_capture);
  ASSERT_EQ(state.settings.bindings.size(), 2u);
  EXPECT_EQ(state.settings.bindings[0].sequence, "gg");  // the user's binding stays
  EXPECT_EQ(state.settings.bindings[1].sequence, "q");
}

TEST_F(RepositoryConfig, TrustedFileRefusedAsAWhole) {
  trust_repo();
  // Each text has one fault that must discard everything in it. In the third the theme is valid,
  // but `g` clashes with the user's `gg`, so the theme must not be applied either. In the last,
  // two characters, 1048576 x's and a newline make the 1048579 bytes in the message.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"[trust]\n", "[trust] is allowed only in user configuration; source was ignored"},
      {"[preview]\n", "[preview] is allowed only in user configuration; source was ignored"},
      {"[appearance]\ntheme = \"catppuccin-mocha\"\n[keymap]\ng = \"app.quit\"\n",
       "keymap sequences \"gg\" and \"g\" are ambiguous because one is a prefix of the other; source was ignored"},
      {"[x\n",
       "could not parse TOML: line 1, column 3:\n  [x\n    ^\nError while parsing table header: expected ']', "
       "saw '\\n'; source was ignored"},
      {"[appearance]\ntheme = \"\xff\"\n", "could not read file: file content is not valid UTF-8; source was ignored"},
      // Bounded as the user's file is: nothing past the limit is read or parsed.
      {"# " + std::string(kMaxConfigFileBytes, 'x') + "\n",
       "could not read file: file is 1048579 bytes, more than the limit of 1048576 bytes; source was ignored"},
  };
  for (const auto& c : cases) {
    repo_file(c.text);
    const auto state = apply();
    EXPECT_EQ(state.repository_config, rejected()) << c.message;
    expect_ignored(state, DiagnosticSeverity::Error, c.message);
  }
}

TEST_F(RepositoryConfig, ARepositoryPathThatCannotBeResolvedChangesOnlyTheDiagnostics) {
  auto loaded = load_user_config(dir_ / "config.toml", ColorDepth::TrueColor);
  // A recognisable earlier state is planted so the test can tell "left as it was" from "reset to
  // none".
  loaded.state.repository_config = RepositoryConfigApplied{"/before", "/before/.ovix.toml"};
  const auto before = loaded.state;
  const auto state =
      apply_repository_config(loaded.state, std::move(loaded.trusted), dir_ / "gone", ColorDepth::TrueColor);
  EXPECT_EQ(state.repository_config, before.repository_config);
  EXPECT_EQ(state.settings, before.settings);
  ASSERT_EQ(state.diagnostics.size(), 1u);
  // The diagnostic names the path as it was given, since no canonical path exists for a missing
  // folder.
  EXPECT_EQ(
      state.diagnostics[0],
      (ConfigDiagnostic{DiagnosticSource::repository(dir_ / "gone"),
                        "could not resolve exact canonical repository path: No such file or directory (os error 2)",
                        DiagnosticSeverity::Error}));
}

}  // namespace
}  // namespace ovix::config
