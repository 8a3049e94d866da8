/*
 * Reads the user's configuration, builds an app of a given size from it, and loads its repository
 * by running script lines.
 */
#include <string>
#include <utility>

#include "app_script/app_script.hpp"
#include "config/user_config.hpp"

namespace ovix::app_script {

config::ConfigState startup_config(theme::ColorDepth depth) {
  return config::load_user_config(config::user_config_path(), depth).state;
}

app::App start_app(std::filesystem::path worktree, config::ConfigState config, std::uint16_t width,
                   std::uint16_t height) {
  app::App app(std::move(worktree), std::move(config));
  app.apply(app::Action{app::Action::Resize{width, height}});
  return app;
}

std::expected<void, std::string> preload(ScriptRunner& runner) {
  // The order matters: `!perform` runs the work that Refresh left pending.
  for (const std::string_view line : {"Refresh", "!perform"}) {
    if (auto ran = runner.run_line(line); !ran) return std::unexpected(ran.error());
  }
  // A failed load still lets run_line succeed, so the repository state is checked as well.
  if (const auto* failed = std::get_if<app::RepositoryContextState::Unavailable>(&runner.app().repository.value)) {
    return std::unexpected(failed->failure.message);
  }
  return {};
}

}  // namespace ovix::app_script
