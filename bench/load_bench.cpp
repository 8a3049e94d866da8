// A repository load against the bare status command it runs, on a committed repository of 100,000
// files with 2,000 changes (1,000 modified, 1,000 untracked), both from this process: discovery
// should add little to the status command's own time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "git/status/load_status.hpp"
#include "model/repository_load.hpp"
#include "scratch_repository.hpp"

namespace {

using namespace ovix;

const std::filesystem::path& big_repository() {
  static const bench::ScratchRepository repository(
      "load-bench",
      "git init -q -b main . && for m in $(seq 100 199); do for p in 0 1 2 3 4 5 6 7 8 9; do "
      "mkdir -p src/m$m/p$p && (cd src/m$m/p$p && seq -f 'f%03g.txt' 0 99 | xargs touch); done; done && "
      "git add -A && git -c user.name=b -c user.email=b@b commit -qm files && "
      "for m in $(seq 100 10 199); do for f in $(seq -f '%03g' 0 99); do "
      "echo x > src/m$m/p0/f$f.txt; echo y > src/m$m/p1/new$f.txt; done; done");
  return repository.path();
}

// Each iteration runs the bare status command and then a whole load, so both see the same machine;
// the counters give their total times and the load's time over the status command's.
void BM_LoadAgainstBareStatus(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& root = big_repository();
  const auto settings = model::discovery_settings();
  auto command = git::GitCommand::make(
      root, std::vector<std::string>(git::status::kStatusArgs.begin(), git::status::kStatusArgs.end()));
  Clock::duration status_time{}, load_time{};
  for (auto _ : state) {
    auto start = Clock::now();
    auto output = git::run(settings, command, {});
    auto middle = Clock::now();
    auto load = model::load_context(root, model::DiscoveryGeneration{1}, settings, {});
    auto end = Clock::now();
    if (!output || !load) state.SkipWithError("git failed");
    status_time += middle - start;
    load_time += end - middle;
  }
  auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["status_ms"] = ms(status_time);
  state.counters["load_ms"] = ms(load_time);
  state.counters["load_over_status"] = ms(load_time) / ms(status_time);
}
BENCHMARK(BM_LoadAgainstBareStatus)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
