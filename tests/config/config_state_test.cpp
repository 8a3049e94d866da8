/*
 * Checks the texts shown for a loaded configuration and the helpers that build its diagnostics.
 * The states are put together by hand, so no config file is read. One test covers the line for a
 * single diagnostic, another the one status text picked for a whole state. The last covers the
 * state made when the user config fails, and putting a diagnostic ahead of the others.
 */
#include "config/config_state.hpp"

#include <gtest/gtest.h>

namespace ovix::config {
namespace {

using theme::ColorDepth;

// Keeps settings and user path fixed, so the cases differ only in the three inputs that the status
// text is tested against.
ConfigState state_with(RepositoryConfigState repository, UserConfigStatus status,
                       std::vector<ConfigDiagnostic> diagnostics = {}) {
  return ConfigState{default_settings(ColorDepth::TrueColor), std::move(diagnostics),
                     std::filesystem::path("/home/u/.config/ovix/config.toml"), std::move(repository), status};
}

TEST(ConfigState, DiagnosticLines) {
  // The three sources come with three different severities, and none of them shows in the line:
  // only the source label, its path if it has one, and the message count.
  EXPECT_EQ(diagnostic_line({DiagnosticSource::user("/c/config.toml"), "m1", DiagnosticSeverity::Info}),
            "user config /c/config.toml: m1");
  EXPECT_EQ(diagnostic_line({DiagnosticSource::repository("/r/.ovix.toml"), "m2", DiagnosticSeverity::Error}),
            "repository config /r/.ovix.toml: m2");
  EXPECT_EQ(diagnostic_line({DiagnosticSource::user_path(), "m3", DiagnosticSeverity::Warning}),
            "user config path: m3");
  // Paths that are not UTF-8 show U+FFFD.
  EXPECT_EQ(diagnostic_line({DiagnosticSource::user("/c/\xff.toml"), "m", DiagnosticSeverity::Info}),
            "user config /c/\xEF\xBF\xBD.toml: m");
}

TEST(ConfigState, StatusTexts) {
  const std::filesystem::path repo = "/work/repo";
  const std::filesystem::path file = "/work/repo/.ovix.toml";
  // Added to some cases to show precedence: an untrusted or rejected repository hides this
  // message, while an applied one lets it through.
  const std::vector<ConfigDiagnostic> front{
      {DiagnosticSource::user("/u.toml"), "front message", DiagnosticSeverity::Error}};
  struct Case {
    ConfigState state;
    // nullopt means that there is nothing to report, as with no repository config and no
    // diagnostics.
    std::optional<std::string> text;
  } cases[] = {
      {state_with(RepositoryConfigUntrusted{repo, file, true}, UserConfigStatus::Loaded, front),
       "UNTRUSTED \u00b7 /work/repo/.ovix.toml ignored for exact canonical repo /work/repo \u00b7 t/Trust applies "
       "only this path"},
      {state_with(RepositoryConfigUntrusted{repo, file, false}, UserConfigStatus::Missing),
       "UNTRUSTED \u00b7 /work/repo/.ovix.toml ignored for exact canonical repo /work/repo \u00b7 canonical path is "
       "not UTF-8 and cannot be persisted in TOML"},
      {state_with(RepositoryConfigUntrusted{repo, file, false}, UserConfigStatus::Invalid),
       "UNTRUSTED \u00b7 /work/repo/.ovix.toml ignored for exact canonical repo /work/repo \u00b7 repair user config "
       "before trust"},
      {state_with(RepositoryConfigUntrusted{repo, file, false}, UserConfigStatus::Unavailable),
       "UNTRUSTED \u00b7 /work/repo/.ovix.toml ignored for exact canonical repo /work/repo \u00b7 repair user config "
       "before trust"},
      {state_with(RepositoryConfigRejected{repo, file}, UserConfigStatus::Loaded, front),
       "CONFIG ERROR \u00b7 repository config /work/repo/.ovix.toml"},
      {state_with(RepositoryConfigApplied{repo, file}, UserConfigStatus::Loaded, front),
       "user config /u.toml: front message"},
      {state_with(RepositoryConfigNone{}, UserConfigStatus::Loaded), std::nullopt},
  };
  // When trust is not possible, the user status picks the reason: Missing blames a path that is
  // not UTF-8, Invalid and Unavailable ask for a repaired user config first.
  for (const auto& c : cases) EXPECT_EQ(status_text(c.state), c.text);
}

TEST(ConfigState, FailedStateAndFrontInsertion) {
  auto state = failed_user_state("/u.toml", default_settings(ColorDepth::Ansi16), UserConfigStatus::Invalid, "bad");
  EXPECT_EQ(state.user_path, std::filesystem::path("/u.toml"));
  EXPECT_EQ(state.user_status, UserConfigStatus::Invalid);
  // A failed user config leaves no repository config in the state, and the settings are the ones
  // passed in.
  EXPECT_EQ(state.repository_config, RepositoryConfigState{RepositoryConfigNone{}});
  EXPECT_EQ(state.settings, default_settings(ColorDepth::Ansi16));
  // The state already holds the diagnostic for "bad", so the new one has to push it to index 1 and
  // not replace it.
  insert_diagnostic_first(state.diagnostics, {DiagnosticSource::user_path(), "first", DiagnosticSeverity::Warning});
  ASSERT_EQ(state.diagnostics.size(), 2u);
  EXPECT_EQ(state.diagnostics[0].message, "first");
  // Only the message was passed in; the source is built from the path and the severity is Error.
  EXPECT_EQ(state.diagnostics[1],
            (ConfigDiagnostic{DiagnosticSource::user("/u.toml"), "bad", DiagnosticSeverity::Error}));
}

}  // namespace
}  // namespace ovix::config
