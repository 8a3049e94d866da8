// Trust, configuration results, preview toggles with their saves, on loaded records; and the
// configuration effects performed for real against a user file in the test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/missing_file_diagnostic.hpp"
#include "config/user_config.hpp"
#include "model/repository_load.hpp"
#include "support/app_harness.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "tasks/perform_config.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

Lines names(const Lines& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void modified(GitRepo& repo) {
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo more >> a.txt");
}

TEST(UpdateConfig, TrustAndConfigurationResults) {
  GitRepo repo;
  modified(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  app.view.status = "kept";
  // Nothing to trust: nothing happens, the status stays.
  EXPECT_EQ(harness.apply({"Trust"}), Lines{});
  app.config.repository_config = config::RepositoryConfigUntrusted{"/canon/repo", "/canon/repo/.ovix.toml", false};
  EXPECT_EQ(harness.apply({"Trust"}), Lines{});
  EXPECT_EQ(app.view.status, "kept");

  app.config.repository_config = config::RepositoryConfigUntrusted{"/canon/repo", "/canon/repo/.ovix.toml", true};
  const std::string id = std::to_string(app.repository_request_id);
  EXPECT_EQ(harness.apply({"Trust", "Confirm"}),
            (Lines{"Redraw", "PersistTrust(path=\"/canon/repo\", id=" + id + ")", "Redraw"}));
  EXPECT_EQ(app.view.status, "Persisting trust for exact canonical repository /canon/repo\u2026");

  // Results of an older request, or for a path known neither as the repository nor by the
  // configuration, are dropped.
  config::ConfigState applied = app.config;
  applied.repository_config = config::RepositoryConfigApplied{"/canon/repo", "/canon/repo/.ovix.toml"};
  applied.settings.preview.word_wrap = !app.view.preview_pane.preferences.word_wrap;
  const auto generation = app.view.layout_generation;
  EXPECT_EQ(app.apply({app::Action::ConfigLoaded{"/canon/repo", app.repository_request_id - 1, applied}}),
            app::Effects{});
  EXPECT_EQ(app.apply({app::Action::ConfigLoaded{"/elsewhere", app.repository_request_id, applied}}),
            app::Effects{});
  EXPECT_EQ(app.view.layout_generation, generation);
  // Untrusted to applied: the trust text; the Preview keeps its own preferences.
  const auto preferences = app.view.preview_pane.preferences;
  const auto effects = app.apply({app::Action::ConfigLoaded{"/canon/repo", app.repository_request_id, applied}});
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_TRUE(effects[0].is<app::Effect::ApplyTerminalSettings>());
  EXPECT_EQ(app.view.status, "Trusted exact canonical repository config and reloaded it.");
  EXPECT_EQ(app.view.layout_generation, generation + 1);
  EXPECT_EQ(app.config, applied);
  EXPECT_EQ(app.view.preview_pane.preferences, preferences);
  // Applied to applied, by the repository's own path: accepted again, no trust text.
  app.view.status = "kept";
  EXPECT_EQ(app.apply({app::Action::ConfigLoaded{repo.path(), app.repository_request_id, applied}}).size(), 2u);
  EXPECT_EQ(app.view.status, "kept");
  EXPECT_EQ(app.view.layout_generation, generation + 2);
  // Untrusted to rejected: no text either.
  app.config.repository_config = config::RepositoryConfigUntrusted{"/canon/repo", "/canon/repo/.ovix.toml", true};
  auto rejected = applied;
  rejected.repository_config = config::RepositoryConfigRejected{"/canon/repo", "/canon/repo/.ovix.toml"};
  EXPECT_EQ(app.apply({app::Action::ConfigLoaded{"/canon/repo", app.repository_request_id, rejected}}).size(), 2u);
  EXPECT_EQ(app.view.status, "kept");
}

// The repository loaded as the discovery job loads it, with the given answer on trust.
app::Action loaded(const app::App& app, bool trusted) {
  auto outcome = model::load_context(app.worktree_path, model::DiscoveryGeneration{app.repository_request_id},
                                     model::discovery_settings(), {}, [trusted](const std::filesystem::path& root) {
                                       return model::RepositoryTrust{trusted, std::filesystem::canonical(root)};
                                     });
  EXPECT_TRUE(outcome.has_value());
  std::expected<model::RepositoryLoad, git::LoadFailure> result = std::unexpected(git::LoadFailure{});
  if (outcome) result = std::move(*outcome);
  return {app::Action::RepositoryLoaded{app.worktree_path, std::move(result), app.repository_request_id}};
}

TEST(UpdateConfig, TrustingHeldBackGitProgramsLoadsTheRepositoryAgain) {
  GitRepo repo;
  modified(repo);
  repo.sh("git config core.fsmonitor /nowhere/hook");
  AppHarness harness(repo);
  auto& app = harness.app();
  const auto* context = app.repository.ready();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->held_back.fsmonitor, "/nowhere/hook");
  const std::filesystem::path canonical = std::filesystem::canonical(repo.path());
  EXPECT_EQ(context->trust_path, canonical);

  // Without a user file to write to there is nothing to offer.
  app.config.user_path.reset();
  EXPECT_EQ(harness.apply({"Trust"}), Lines{});
  app.config.user_path = "/home/u/config.toml";
  app.config.user_status = config::UserConfigStatus::Missing;
  const std::string id = std::to_string(app.repository_request_id);
  EXPECT_EQ(harness.apply({"Trust", "Confirm"}),
            (Lines{"Redraw", "PersistTrust(path=\"" + canonical.string() + "\", id=" + id + ")", "Redraw"}));

  // The answer loads the repository again; a load that still holds programs back says why.
  config::ConfigState refused = app.config;
  config::insert_diagnostic_first(
      refused.diagnostics, {config::DiagnosticSource::user("/home/u/config.toml"),
                            "could not atomically persist repository trust: full", config::DiagnosticSeverity::Error});
  auto effects = app.apply({app::Action::ConfigLoaded{canonical, app.repository_request_id, refused}});
  EXPECT_TRUE(
      std::ranges::any_of(effects, [](const auto& e) { return e.template is<app::Effect::DiscoverRepository>(); }));
  app.apply(loaded(app, false));
  EXPECT_EQ(app.view.status, "user config /home/u/config.toml: could not atomically persist repository trust: full");

  // Trusted: the next load holds nothing back and says so; the one after that is an ordinary one.
  harness.apply({"Trust", "Confirm"});
  effects = app.apply({app::Action::ConfigLoaded{canonical, app.repository_request_id, app.config}});
  EXPECT_TRUE(
      std::ranges::any_of(effects, [](const auto& e) { return e.template is<app::Effect::DiscoverRepository>(); }));
  app.apply(loaded(app, true));
  EXPECT_TRUE(app.repository.ready()->held_back.empty());
  EXPECT_EQ(app.view.status, "Trusted exact canonical repository; Git runs its configured programs.");
  app.view.status.reset();
  effects = app.apply({app::Action::ConfigLoaded{canonical, app.repository_request_id, app.config}});
  EXPECT_FALSE(
      std::ranges::any_of(effects, [](const auto& e) { return e.template is<app::Effect::DiscoverRepository>(); }));
  EXPECT_EQ(app.view.status, std::nullopt);
}

// A repository whose Git configuration names a monitor hook and a filter driver, and whose own
// file sets a theme and two bindings; the user file at `user`.
struct TrustFixture {
  TempDir home;
  std::filesystem::path user = home / "user/config.toml";
  ScopedEnv env{"OVIX_CONFIG", user.string()};
  GitRepo repo;

  explicit TrustFixture(const std::string& repository_file) {
    home.write("user/config.toml", "# mine\n");
    repo.commit_file(".ovix.toml", repository_file, "init");
    repo.sh("git config core.fsmonitor \"$(printf '/hooks/watch\\tman \\033[31m')\"");
    repo.sh("git config filter.mark.clean /hooks/clean");
  }
};

TEST(UpdateConfig, TrustAsksWithEverythingInViewAndWritesOnlyOnceConfirmed) {
  TrustFixture fixture("[appearance]\ntheme = \"catppuccin-mocha\"\n[keymap]\ngx = \"app.quit\"\n\"g\\\"\" = \"app.quit\"\n");
  AppHarness harness(fixture.repo);
  auto& app = harness.app();
  const std::filesystem::path canonical = std::filesystem::canonical(fixture.repo.path());

  // The question, and nothing written or asked of a job.
  EXPECT_EQ(harness.apply({"Trust"}), Lines{"Redraw"});
  ASSERT_TRUE(app.view.confirmation && app.view.confirmation->trust);
  const app::TrustQuestion asked{canonical,
                                 {"repository: core.fsmonitor = \"/hooks/watch\\tman \\u{1b}[31m\"",
                                  "repository: filter.mark.clean = \"/hooks/clean\""},
                                 canonical / ".ovix.toml",
                                 {"appearance.theme = \"catppuccin-mocha\"", "keymap.\"g\\\"\" = \"app.quit\"",
                                  "keymap.\"gx\" = \"app.quit\""},
                                 std::nullopt,
                                 fixture.user};
  EXPECT_EQ(*app.view.confirmation->trust, asked);
  // The question scrolls; n and Esc (both Escape) close it having written nothing.
  harness.apply({"Motion(down)"});
  EXPECT_EQ(app.view.confirmation->scroll, 1);
  EXPECT_EQ(harness.apply({"Escape"}), Lines{"Redraw"});
  EXPECT_FALSE(app.view.confirmation.has_value());
  EXPECT_EQ(app.pending_confirmation, app::PendingConfirmation{});
  EXPECT_TRUE(harness.pending().empty()) << harness.pending().front();
  EXPECT_EQ(read(fixture.user), "# mine\n");
  EXPECT_FALSE(app.trust_requested);

  // What the question showed changed before the answer (a reload read the file again): the
  // answer asks again with the new text instead of trusting.
  harness.apply({"Trust"});
  auto& untrusted = std::get<config::RepositoryConfigUntrusted>(app.config.repository_config);
  untrusted.would_apply = std::unexpected(std::string("could not parse TOML: bad\n  ^"));
  EXPECT_EQ(harness.apply({"Confirm"}), Lines{"Redraw"});
  ASSERT_TRUE(app.view.confirmation && app.view.confirmation->trust);
  EXPECT_EQ(app.view.confirmation->trust->settings, Lines{});
  EXPECT_EQ(app.view.confirmation->trust->file_refused, "could not parse TOML: bad\n  ^");
  EXPECT_EQ(app.view.status,
            "What trusting lets run or applies changed while the question was open; read it again.");
  EXPECT_TRUE(harness.pending().empty());

  // Confirmed as shown: the trust job runs.
  const std::string id = std::to_string(app.repository_request_id);
  EXPECT_EQ(harness.apply({"Confirm"}),
            (Lines{"PersistTrust(path=\"" + canonical.string() + "\", id=" + id + ")", "Redraw"}));
  EXPECT_FALSE(app.view.confirmation.has_value());
}

TEST(UpdateConfig, PreviewTogglesAndSaves) {
  GitRepo repo;
  modified(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  app.view.scroll_offsets[app::Pane::Preview] = {4, 9};
  EXPECT_EQ(harness.apply({"ToggleWordWrap"}),
            (Lines{"Redraw", "SavePreviewPreferences(layout=unified, scope=patch, whitespace=exact, wrap=true)"}));
  EXPECT_EQ(app.view.scroll_offsets[app::Pane::Preview], (app::ScrollOffset{0, 0}));
  EXPECT_TRUE(app.config.settings.preview.word_wrap);
  EXPECT_EQ(names(harness.apply({"ToggleDiffLayout"})), (Lines{"Redraw", "SavePreviewPreferences", "PrepareDiff"}));
  EXPECT_EQ(app.config.settings.preview, app.view.preview_pane.preferences);
  app.view.preview_pane.hunk_cursor = 3;
  harness.apply({"ToggleWholeFile"});
  EXPECT_EQ(app.view.preview_pane.hunk_cursor, std::nullopt);

  // A save that created the missing file drops only the missing note.
  const config::ConfigDiagnostic missing{config::DiagnosticSource::user("/u/config.toml"),
                                         "file is missing; built-in defaults are active"};
  const config::ConfigDiagnostic other{config::DiagnosticSource::user("/u/config.toml"), "something else"};
  app.config.user_status = config::UserConfigStatus::Missing;
  app.config.diagnostics = {other, missing};
  EXPECT_EQ(harness.apply({"PreviewPreferencesSaved"}), Lines{"Redraw"});
  EXPECT_EQ(app.config.user_status, config::UserConfigStatus::Loaded);
  EXPECT_EQ(app.config.diagnostics, (std::vector<config::ConfigDiagnostic>{other}));
  // While the file is invalid nothing changes but the frame.
  app.config.user_status = config::UserConfigStatus::Invalid;
  app.config.diagnostics = {missing};
  EXPECT_EQ(harness.apply({"PreviewPreferencesSaved"}), Lines{"Redraw"});
  EXPECT_EQ(app.config.user_status, config::UserConfigStatus::Invalid);
  EXPECT_EQ(app.config.diagnostics.size(), 1u);
  EXPECT_EQ(harness.apply({"PreviewPreferencesSaved(\"disk: full\")"}), Lines{"Redraw"});
  EXPECT_EQ(app.view.status, "Preview preferences not saved: disk: full");
}

TEST(PerformConfig, SavesAndTheirFailures) {
  TempDir dir;
  config::ConfigWriterLock lock;
  const app::Effect save{app::Effect::SavePreviewPreferences{{config::PreviewLayout::Intraline}}};
  const auto depth = theme::ColorDepth::TrueColor;
  // No user path.
  EXPECT_EQ(tasks::perform_config(save, std::nullopt, depth, lock),
            (app::Action{app::Action::PreviewPreferencesSaved{"no writable platform user-config path is available"}}));
  // A folder where the file should be cannot be replaced.
  const auto folder = dir / "taken";
  std::filesystem::create_directories(folder / "x");
  const auto failed = tasks::perform_config(save, folder, depth, lock);
  ASSERT_TRUE(failed.has_value());
  const auto& error = std::get<app::Action::PreviewPreferencesSaved>(failed->value).error;
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("could not atomically persist preview preferences: ")) << *error;
  // A new file is written.
  const auto user = dir / "ovix/config.toml";
  EXPECT_EQ(tasks::perform_config(save, user, depth, lock), (app::Action{app::Action::PreviewPreferencesSaved{}}));
  EXPECT_NE(read(user).find("layout = \"intraline\""), std::string::npos) << read(user);
  EXPECT_EQ(tasks::perform_config({app::Effect::Redraw{}}, user, depth, lock), std::nullopt);
}

TEST(PerformConfig, TrustAndSaveEndToEndThroughTheScript) {
  TempDir home;
  const auto user = home / "user/config.toml";
  home.write("user/config.toml", "[appearance]\n");
  ScopedEnv env("OVIX_CONFIG", user.string());
  GitRepo repo;
  repo.commit_file(".ovix.toml", "[keymap]\ngx = \"app.quit\"\n", "init");
  AppHarness harness(repo);
  auto& app = harness.app();
  // The preload performed the configuration load: the repository file waits for trust.
  ASSERT_TRUE(std::holds_alternative<config::RepositoryConfigUntrusted>(app.config.repository_config));
  const std::string canonical = std::filesystem::canonical(repo.path()).string();

  harness.apply({"Trust", "Confirm"});
  const auto pending = harness.pending();
  ASSERT_EQ(pending.back().substr(0, 13), "PersistTrust(");
  harness.apply({"!perform #" + std::to_string(pending.size())});
  EXPECT_NE(read(user).find(canonical), std::string::npos) << read(user);
  EXPECT_EQ(app.view.status, "Trusted exact canonical repository config and reloaded it.");
  EXPECT_TRUE(std::ranges::any_of(app.config.settings.bindings,
                                  [](const config::KeyBinding& b) { return b.sequence == "gx"; }));

  harness.apply({"ToggleWordWrap"});
  harness.apply({"!perform #" + std::to_string(harness.pending().size())});
  const std::string text = read(user);
  EXPECT_NE(text.find("[preview]"), std::string::npos) << text;
  EXPECT_NE(text.find("word-wrap = true"), std::string::npos) << text;
}

}  // namespace
}  // namespace ovix::test
