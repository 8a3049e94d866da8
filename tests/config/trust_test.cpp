/*
 * Checks that trusting a repository records its canonical path in the user's configuration and
 * then returns the state that results from loading it. A fixture makes a repository whose own file
 * sets a theme, takes the writer lock and calls the persisting function, and each test then
 * compares the user file's bytes and the returned state. After a success the repository's theme is
 * in force. After a failure the user file is as it was, the repository is not applied, and the
 * error comes first among the diagnostics.
 */
#include "config/trust.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "config/config_file.hpp"
#include "config/repository_config.hpp"
#include "platform/atomic_file.hpp"
#include "support/temp_dir.hpp"

namespace ovix::config {
namespace {

namespace fs = std::filesystem;
using theme::ColorDepth;
using theme::ThemeId;

class Trust : public ::testing::Test {
 protected:
  // The file is written first because resolving the canonical path needs the directory to exist.
  // `repo_` can differ from `dir_ / "repo"` when the temporary directory is itself reached through
  // a link, so expectations use `repo_`.
  Trust() {
    dir_.write("repo/.ovix.toml", "[appearance]\ntheme = \"catppuccin-mocha\"\n");
    repo_ = *canonical_repository_path(dir_ / "repo");
  }
  // The fixture does not create `home/cfg`, so the first write into it also has to make the
  // folders.
  fs::path user() const { return dir_ / "home/cfg/config.toml"; }
  std::string user_text() const { return dir_.read("home/cfg/config.toml"); }
  ConfigState trust(const fs::path& repository) { return trust_at(user(), repository); }
  ConfigState trust_at(const std::optional<fs::path>& user_path, const fs::path& repository) {
    // The lock is held until this function returns, after the write and the reload, so a test can
    // call it again. A function that returns a value cannot use the ASSERT macros, hence the
    // EXPECT.
    auto held = writer_.lock();
    EXPECT_TRUE(held);
    return persist_repository_trust(*held, user_path, ColorDepth::TrueColor, repository);
  }
  // The form a newly created array takes: one element a line, four spaces, a trailing comma.
  std::string trusted_lines() const { return "repositories = [\n    \"" + repo_.string() + "\",\n]\n"; }
  // Untrusted, the repository file read for what trusting would apply: its theme.
  RepositoryConfigState untrusted(bool possible) const {
    // `possible` tells whether trusting could work at all: false without a user path, true when
    // only the write failed.
    return RepositoryConfigUntrusted{repo_, repo_ / ".ovix.toml", possible,
                                     RawConfig{.appearance = RawAppearance{.theme = "catppuccin-mocha"}}};
  }

  ConfigWriterLock writer_;
  test::TempDir dir_;
  fs::path repo_;
};

TEST_F(Trust, WritesTheCanonicalPathIntoANewFileAndReloads) {
  fs::create_directory_symlink(dir_ / "repo", dir_ / "link");
  // Asked through a link and with a trailing slash; the canonical path is what gets written.
  const auto state = trust(dir_ / "link/");
  EXPECT_EQ(user_text(), "[trust]\n" + trusted_lines());
  EXPECT_EQ(state.user_status, UserConfigStatus::Loaded);
  EXPECT_EQ(state.repository_config, RepositoryConfigState(RepositoryConfigApplied{repo_, repo_ / ".ovix.toml"}));
  EXPECT_TRUE(state.diagnostics.empty());
  // The user file holds nothing but the trust table, so this theme can only have come from the
  // repository's file.
  EXPECT_EQ(state.settings.theme.id, ThemeId::CatppuccinMocha);
}

TEST_F(Trust, KeepsEveryOtherByteOfTheFileAndAddsThePathOnlyOnce) {
  const std::string before =
      "# mine\r\n[keymap]\r\nq = \"app.quit\" # leave\r\n\r\n[trust]  # by hand\r\nrepositories = [\r\n"
      "  # work\r\n  \"/other\",   # the other one\r\n  # old: \"/gone\",\r\n]\r\n";
  dir_.write("home/cfg/config.toml", before);
  trust(dir_ / "repo");
  const std::string after = user_text();
  std::string expected = before;
  // The new line belongs after the last real element, with its two-space indent and the file's
  // CRLF, and so just before the commented-out entry.
  expected.insert(expected.find("  # old"), "  \"" + repo_.string() + "\",\r\n");
  EXPECT_EQ(after, expected);
  // The second call finds the path already listed: the bytes stay the same, yet the repository is
  // still applied.
  const auto state = trust(dir_ / "repo");
  EXPECT_EQ(user_text(), expected);
  EXPECT_EQ(state.repository_config, RepositoryConfigState(RepositoryConfigApplied{repo_, repo_ / ".ovix.toml"}));
  ASSERT_EQ(state.settings.bindings.size(), 1u);
}

TEST_F(Trust, ATrustTableOfAnotherKindIsRefusedAndTheFileKept) {
  // A trust record written as an array passes the schema, but there is no table to add to.
  const std::string before = "# mine\ntrust = [[\"/other\"]]\n";
  dir_.write("home/cfg/config.toml", before);
  const auto state = trust(dir_ / "repo");
  EXPECT_EQ(user_text(), before);
  // The text combines the persisting step's own prefix with the refusal from the table edit.
  EXPECT_EQ(state.diagnostics[0],
            (ConfigDiagnostic{DiagnosticSource::user(user()),
                              "could not atomically persist repository trust: [trust] must be a table",
                              DiagnosticSeverity::Error}));
  EXPECT_TRUE(std::holds_alternative<RepositoryConfigUntrusted>(state.repository_config));
}

TEST_F(Trust, NoUserPathOrABadUserFileChangesNothing) {
  const auto no_path = trust_at(std::nullopt, dir_ / "repo");
  // The persisting error is put in front of what loading without a path reports, so at least two
  // entries are needed before the first is examined.
  ASSERT_GE(no_path.diagnostics.size(), 2u);
  EXPECT_EQ(no_path.diagnostics[0],
            (ConfigDiagnostic{DiagnosticSource::user_path(),
                              "no writable platform user-config path is available; trust was not persisted",
                              DiagnosticSeverity::Error}));
  EXPECT_EQ(no_path.repository_config,
            untrusted(false));
  EXPECT_EQ(status_text(no_path), "UNTRUSTED \u00b7 " + (repo_ / ".ovix.toml").string() +
                                      " ignored for exact canonical repo " + repo_.string() +
                                      " \u00b7 repair user config before trust");

  // This is well-formed TOML that fails only on the value of `layout`. That is enough to stop the
  // write.
  const std::string bad = "# keep me\n[preview]\nlayout = \"wide\"\n";
  dir_.write("home/cfg/config.toml", bad);
  const auto invalid = trust(dir_ / "repo");
  EXPECT_EQ(user_text(), bad);
  EXPECT_EQ(invalid.user_status, UserConfigStatus::Invalid);
  EXPECT_EQ(invalid.diagnostics[0],
            (ConfigDiagnostic{DiagnosticSource::user(user()),
                              "trust was not persisted because the existing user config is unreadable or invalid",
                              DiagnosticSeverity::Error}));
  EXPECT_TRUE(std::holds_alternative<RepositoryConfigUntrusted>(invalid.repository_config));
  EXPECT_EQ(invalid.settings.theme.id, ThemeId::Terminal);
}

TEST_F(Trust, AFailedWriteIsReportedInFrontAndTheFileKept) {
  const std::string before = "[keymap]\nq = \"app.quit\"\n";
  dir_.write("home/cfg/config.toml", before);
  // Takes every temporary name the writer may try. The names depend on the target path, the
  // process id and the attempt number, and the writer runs in this same process, so `getpid()`
  // gives matching names.
  for (unsigned n = 0; n < platform::kTemporaryAttempts; ++n) {
    dir_.write("home/cfg/" + temporary_file_name(user(), ::getpid(), n), "");
  }
  const auto state = trust(dir_ / "repo");
  EXPECT_EQ(user_text(), before);
  EXPECT_EQ(state.diagnostics[0],
            (ConfigDiagnostic{DiagnosticSource::user(user()),
                              "could not atomically persist repository trust: could not reserve an atomic config "
                              "temporary file",
                              DiagnosticSeverity::Error}));
  EXPECT_EQ(state.repository_config,
            untrusted(true));
  // The binding shows that the untouched user file was still loaded after the failed write.
  EXPECT_EQ(state.settings.bindings.size(), 1u);
}

TEST_F(Trust, ARepositoryThatCannotBeResolvedIsNotConsidered) {
  const auto state = trust(dir_ / "gone");
  // Resolving comes before any writing, so a repository that does not exist leaves no user file
  // behind. The second diagnostic below is then the ordinary one for a missing file.
  EXPECT_FALSE(fs::exists(user()));
  EXPECT_EQ(state.repository_config, RepositoryConfigState(RepositoryConfigNone{}));
  ASSERT_EQ(state.diagnostics.size(), 2u);
  EXPECT_EQ(state.diagnostics[0],
            (ConfigDiagnostic{DiagnosticSource::repository(dir_ / "gone"),
                              "could not resolve exact canonical repository path: No such file or directory (os error 2)",
                              DiagnosticSeverity::Error}));
  EXPECT_EQ(state.diagnostics[1].message, "file is missing; built-in defaults are active");
}

}  // namespace
}  // namespace ovix::config
