/*
 * Builds application records by hand, so sync tests need no repository on disk, and reads back the
 * effects those records give. sync_app() and move_head() both go through install_context(), which
 * stamps the repository context and the remote list with the same generation.
 */
#include "support/sync_app.hpp"

#include <utility>

#include "app_script/action_text.hpp"
#include "model/repository_context.hpp"

namespace ovix::test {

namespace {

void install_context(app::App& app, git::repository::HeadState head, bool worktree, std::uint64_t generation) {
  git::repository::RepositoryDiscovery discovery;
  if (worktree) discovery.worktree_root = "/repo";
  discovery.git_dir = "/repo/.git";
  discovery.head = std::move(head);
  app.repository = {app::RepositoryContextState::Ready{
      model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{generation}, {})}};
  app.refresh_memo();
  // Equal to the context's generation, so the remote list counts as loaded for this context and
  // not for an earlier one.
  app.remotes_generation = model::DiscoveryGeneration{generation};
}

}  // namespace

app::App sync_app(const Names& keys, std::optional<std::string> upstream, git::repository::HeadState head,
                  bool worktree) {
  app::App app("/repo", {});
  // The name has to be copied before the next line moves `head` away; a head without a branch name
  // leaves current_branch as it was.
  if (const auto name = head.branch_name()) app.remotes.current_branch = std::string(*name);
  install_context(app, std::move(head), worktree, 1);
  for (const auto& key : keys) app.remotes.remotes.edit().push_back({key, key, {}, {}, {}});
  if (upstream) {
    app.remotes.upstream = git::remote::ConfiguredUpstream{
        *upstream, "refs/heads/main", "refs/remotes/" + *upstream + "/main", std::string(40, 'b'), 0, 0};
  }
  return app;
}

void move_head(app::App& app, git::repository::HeadState head) {
  // The record must already have a ready context, as sync_app() leaves it, because the pointer is
  // used unchecked.
  const auto* context = app.repository.ready();
  const bool worktree = context->worktree_root().has_value();
  install_context(app, std::move(head), worktree, context->generation.value() + 1);
}

Names effect_kinds(const app::Effects& effects) {
  Names out;
  for (const auto& effect : effects) {
    const auto line = app::describe(effect);
    // Cuts at the first parenthesis, so "Name(args)" gives "Name"; a line without one is kept
    // whole.
    out.push_back(line.substr(0, line.find('(')));
  }
  return out;
}

const git::remote::SyncRequest* started_sync(const app::Effects& effects) {
  for (const auto& effect : effects) {
    // The returned pointer refers into `effects`, so the caller must keep that collection alive
    // while using it.
    if (const auto* start = std::get_if<app::Effect::StartSync>(&effect.value)) return &start->request;
  }
  return nullptr;
}

}  // namespace ovix::test
