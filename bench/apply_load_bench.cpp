// What a repository load of 100,000 untracked entries costs the user-interface thread when it
// arrives: applying the load to the record, then the first frame drawn from it (snapshot, frame
// inputs, render). The status read, the context and the tree's layout are made outside the
// timing, as the load job makes them; the previous load is released inside it, as the loop
// releases it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/repository_memo.hpp"
#include "model/repository_load.hpp"
#include "tui/memory_backend.hpp"
#include "tui/terminal.hpp"
#include "ui/frame.hpp"
#include "ui/frame_inputs.hpp"

namespace {

using namespace ovix;

constexpr tui::Size kSize{200, 60};

// 100 folders of 1,000 untracked files each, as Git lists them.
git::status::StatusMap untracked_entries() {
  git::status::StatusMap map;
  for (std::size_t i = 0; i < 100'000; ++i) {
    git::status::StatusEntry entry;
    entry.worktree_code = git::status::ChangeCode::Added;
    map.emplace("untracked/d" + std::to_string(100 + i / 1000) + "/f" + std::to_string(100'000 + i), std::move(entry));
  }
  return map;
}

git::repository::RepositoryDiscovery discovery() {
  return {"/repo", "/repo/.git",
          git::repository::HeadState{git::repository::HeadState::Branch{"main", std::string(40, 'a')}}, std::nullopt,
          std::nullopt};
}

// One refresh answered per iteration, the cursor in the middle of the list as the user left it.
void BM_ApplyLoad100kUntracked(benchmark::State& state) {
  const auto entries = untracked_entries();
  app::App app{"/repo", config::ConfigState{}};
  app.apply(app::Action{app::Action::Resize{kSize.width, kSize.height}});
  const theme::Theme theme;
  auto backend = std::make_unique<tui::MemoryBackend>(kSize);
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  auto draw = [&] {
    const auto snapshot = app.snapshot();
    const auto inputs = ui::frame_inputs(snapshot, kSize);
    benchmark::DoNotOptimize(
        terminal.draw([&](tui::Frame& frame) { ui::render_frame(frame, snapshot, theme, inputs); }));
    benchmark::DoNotOptimize(memory->take_output());
  };
  std::uint64_t generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app.apply(app::Action{app::Action::Refresh{}});
    auto context = model::build_context("/repo", discovery(), model::DiscoveryGeneration{++generation}, entries);
    auto memo = app::build_load_memo(context, app.view.changes_pane.collapsed);
    app::Action loaded{
        app::Action::RepositoryLoaded{"/repo", model::RepositoryLoad{model::RepositoryLoad::Ready{std::move(context)}},
                                      app.repository_request_id, std::move(memo)}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(app.apply(std::move(loaded)));
    draw();
    state.PauseTiming();
    if (generation == 1) {
      // Later loads find the cursor where a user would have left it.
      for (int i = 0; i < 500; ++i) app.apply(app::Action{app::Action::Motion{app::MotionKind::Down}});
      draw();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ApplyLoad100kUntracked)->Iterations(10)->Unit(benchmark::kMillisecond);

// The Changes memo the load job builds beside the context before posting it: tree rows, their
// widest, the entries under each row and the Context summary lines.
void BM_BuildLoadMemo100kUntracked(benchmark::State& state) {
  const auto context = model::build_context("/repo", discovery(), model::DiscoveryGeneration{1}, untracked_entries());
  for (auto _ : state) benchmark::DoNotOptimize(app::build_load_memo(context, {}));
}
BENCHMARK(BM_BuildLoadMemo100kUntracked)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
