// The natural master width of the Changes and History routes over large states: every tree row
// or commit row is built and measured, which is why the application keeps the answer per
// context, collapsed set and search rather than measuring per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "app/natural_width.hpp"
#include "model/repository_context.hpp"

namespace {

using namespace ovix;

// Puts 100 files in each part and ten parts in each module: i = 1231 gives
// src/module1/part2/file1231.rs. Every tenth entry also has an original path; those indexes end in
// 1 and are odd, so both its names end in .rs.
std::shared_ptr<const model::RepositoryContext> large_context(std::size_t count) {
  git::status::StatusMap map;
  for (std::size_t i = 0; i < count; ++i) {
    git::status::StatusEntry entry;
    entry.worktree_code = git::status::ChangeCode::Modified;
    if (i % 10 == 1) entry.original_path = "old/name" + std::to_string(i) + ".rs";
    map.emplace("src/module" + std::to_string(i / 1000) + "/part" + std::to_string(i / 100 % 10) + "/file" +
                    std::to_string(i) + (i % 2 == 0 ? ".cpp" : ".rs"),
                std::move(entry));
  }
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", std::string(40, 'a')}}, {}, {}};
  return model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, std::move(map));
}

// Context and tree rows are built before the loop, so only the width measurement is timed. The
// inputs point at repository and collapsed, which must therefore outlive the loop. With an empty
// collapsed set, no folder's rows are hidden.
void BM_NaturalWidthChanges(benchmark::State& state) {
  app::RepositoryContextState repository{app::RepositoryContextState::Ready{
      large_context(static_cast<std::size_t>(state.range(0)))}};
  const git::PathSet collapsed;
  const auto rows = repository.ready()->tree_rows(collapsed);
  app::NaturalWidthInputs in;
  in.terminal_height = 60;
  in.repository = &repository;
  in.changes.tree_rows = rows;
  in.changes.collapsed = &collapsed;
  for (auto _ : state) benchmark::DoNotOptimize(app::natural_master_width(in));
  // Throughput is counted in tree rows, not in the number of changed paths passed as the argument.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_NaturalWidthChanges)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Measures a single page of 2,000 commits in one parent chain, where commit i + 1 names i + 2. The
// page is appended before timing starts, so lane building is not part of the result.
void BM_NaturalWidthHistory(benchmark::State& state) {
  model::history::HistoryModel history;
  git::history::HistoryPage page;
  for (std::size_t i = 0; i < 2000; ++i) {
    char id[41];
    std::snprintf(id, sizeof id, "%040zx", i + 1);
    char parent[41];
    std::snprintf(parent, sizeof parent, "%040zx", i + 2);
    page.commits.push_back({id, {parent}, {}, "Ann Author", "2024-01-02T03:04:05+01:00", "a commit subject"});
  }
  history.append_page(std::move(page));
  app::NaturalWidthInputs in;
  in.route = app::Route::History;
  in.terminal_height = 60;
  // A raw pointer to the model's entries: history must stay alive and unchanged while the loop
  // runs.
  in.history.entries = history.entries.get();
  for (auto _ : state) benchmark::DoNotOptimize(app::natural_master_width(in));
}
BENCHMARK(BM_NaturalWidthHistory)->Unit(benchmark::kMillisecond);

}  // namespace
