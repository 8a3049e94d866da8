/*
 * Fills one in-memory application record in a fixed order, then measures it. Status entries, a
 * page of commits, branches and tags go in first, and a resize to 200 by 60 follows. Only then are
 * the tree rows, the natural width of each route and the context header line count computed, since
 * they read what the earlier steps stored. Callers share the single instance through an accessor.
 */
#include "large_app_state.hpp"

#include <cstdio>
#include <string>

#include "app/context_summary.hpp"
#include "app/natural_width.hpp"

namespace ovix::bench {

namespace {

// Pads the number to 40 hex digits; the 41st byte holds the terminator. Equal numbers give equal
// ids, which is how commits, parents, branches and tags refer to each other.
std::string object_id(std::size_t n) {
  char id[41];
  std::snprintf(id, sizeof id, "%040zx", n);
  return id;
}

}  // namespace

LargeAppState::LargeAppState() {
  git::status::StatusMap map;
  for (std::size_t i = 0; i < 100'000; ++i) {
    git::status::StatusEntry entry;
    entry.worktree_code = i % 3 == 0 ? git::status::ChangeCode::Added : git::status::ChangeCode::Modified;
    // Each unit folder gets 50 files and each area 100 units, so i = 5049 becomes
    // lib/area1/unit0/source5049.cpp. The index in the file name keeps every key distinct.
    map.emplace("lib/area" + std::to_string(i / 5000) + "/unit" + std::to_string(i / 50 % 100) + "/source" +
                    std::to_string(i) + ".cpp",
                std::move(entry));
  }
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", object_id(1)}}, {}, {}};
  app.repository = {app::RepositoryContextState::Ready{
      model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, std::move(map))}};

  git::history::HistoryPage page;
  // Each commit names the next as its parent, making one straight line; the last one's parent,
  // 2001, is not in the page.
  for (std::size_t i = 1; i <= 2000; ++i) {
    page.commits.push_back({object_id(i),
                            {object_id(i + 1)},
                            {},
                            "A. Developer",
                            "2025-06-01T10:00:00+00:00",
                            "change number " + std::to_string(i)});
  }
  app.history.append_page(std::move(page));
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::string name = "topic/branch-" + std::to_string(i);
    // Branch i points at commit i + 1, so the 2,000 branches cover ids 1 to 2000, all of them in
    // the page.
    app.branches.edit().push_back({"refs/heads/" + name, name, object_id(i + 1), "origin/" + name, 1, 2, i == 0});
    const std::string tag = "v1." + std::to_string(i);
    app.tags.edit().push_back({"refs/tags/" + tag, tag, object_id(i + 1), object_id(i + 1)});
  }
  app.apply(app::Action{app::Action::Resize{200, 60}});

  tree_rows = app.repository.ready()->tree_rows(app.view.changes_pane.collapsed);
  // The inputs hold pointers into app, so they are rebuilt per route and used at once.
  for (std::size_t route = 0; route < app::kRouteCount; ++route) {
    app::NaturalWidthInputs in;
    in.route = static_cast<app::Route>(route);
    in.terminal_height = app.view.terminal_height;
    in.repository = &app.repository;
    in.changes.tree_rows = tree_rows;
    in.changes.collapsed = &app.view.changes_pane.collapsed;
    in.history.entries = app.history.entries.get();
    in.context.branches = app.branches;
    in.context.tags = app.tags;
    in.context.remotes = app.remotes.remotes;
    in.context.upstream = &app.remotes.upstream;
    in.context.expanded_stashes = &app.view.context_pane.expanded_stashes;
    natural[route] = app::natural_master_width(in);
  }
  context_header_lines = app::context_header_lines(app.repository);
}

// The reference is mutable, so a change one benchmark makes is seen by those that run after it.
LargeAppState& large_app_state() {
  static LargeAppState state;
  return state;
}

}  // namespace ovix::bench
