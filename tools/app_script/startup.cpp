#include <chrono>
#include <utility>

#include "app_script/app_script.hpp"
#include "config/user_config.hpp"
#include "git/history/history_page.hpp"
#include "git/load_failure.hpp"
#include "git/refs.hpp"
#include "git/repository/repository_error.hpp"
#include "git/stash/stash_paths.hpp"
#include "model/repository_load.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::app_script {

namespace {

// The settings the background jobs give these loads: history pages 30 s and 8 MiB, the lists
// 10 s and 2 MiB, 64 KiB of standard error each.
git::GitSettings history_settings() { return {"git", std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024}; }
git::GitSettings list_settings() { return {"git", std::chrono::seconds(10), 2 * 1024 * 1024, 64 * 1024}; }

}  // namespace

config::ConfigState startup_config(theme::ColorDepth depth) {
  return config::load_user_config(config::user_config_path(), depth).state;
}

app::App start_app(std::filesystem::path worktree, config::ConfigState config, std::uint16_t width,
                   std::uint16_t height) {
  app::App app(std::move(worktree), std::move(config));
  app.apply(app::Action{app::Action::Resize{width, height}});
  return app;
}

std::expected<void, std::string> preload(app::App& app) {
  // The loads fill the record directly; its memo follows whatever they installed.
  struct Refresh {
    app::App& app;
    ~Refresh() { app.refresh_memo(); }
  } refresh{app};
  using Load = model::RepositoryLoad;
  using State = app::RepositoryContextState;
  const platform::CancelToken cancel;
  auto loaded =
      model::load_context(app.worktree_path, model::DiscoveryGeneration{1}, model::discovery_settings(), cancel);
  if (!loaded) {
    app.repository = State{State::Unavailable{git::repository::context_failure(loaded.error())}};
    return std::unexpected(std::get<State::Unavailable>(app.repository.value).failure.message);
  }
  if (std::holds_alternative<Load::NotRepository>(loaded->value)) {
    app.repository = State{State::NotRepository{}};
    return {};
  }
  if (auto* bare = std::get_if<Load::Bare>(&loaded->value)) {
    app.repository = State{State::Bare{app.worktree_path, bare->discovery.head}};
    return {};
  }
  auto context = std::get<Load::Ready>(loaded->value).context;
  app.repository = State{State::Ready{context}};
  const std::filesystem::path root = context->worktree_root().value_or(app.worktree_path);

  auto page = git::history::load_page(root, 0, app::Effect::LoadHistoryPage::kPageSize, history_settings(), cancel);
  if (!page) return std::unexpected(git::history_failure(page.error()).message);
  app.history.append_page(std::move(*page));

  auto refs = git::load_refs(root, list_settings(), cancel);
  if (!refs) return std::unexpected(git::refs_failure(refs.error()).message);
  app.branches = std::move(refs->branches);
  app.tags = std::move(refs->tags);

  auto stashes = git::stash::load_stashes(root, list_settings(), cancel);
  if (!stashes) return std::unexpected(git::stash_failure(stashes.error()).message);
  app.stashes = std::move(*stashes);
  return {};
}

}  // namespace ovix::app_script
