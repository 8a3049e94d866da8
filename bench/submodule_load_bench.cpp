// A repository load on a superproject of 20 checked-out submodules, each with a changed file, so
// the status runs a status inside every one. Untrusted, the load first lists the superproject's
// configuration, then its index and each submodule's configuration, to hold their programs back;
// trusted, it lists nothing. `superproject_only_ms` is a trusted load plus the one listing an
// untrusted load made when it looked at the superproject's configuration alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "git/command/runner.hpp"
#include "git/repository/held_back.hpp"
#include "git/status/load_status.hpp"
#include "model/repository_load.hpp"
#include "scratch_repository.hpp"

namespace {

using namespace ovix;
using Clock = std::chrono::steady_clock;

const std::filesystem::path& superproject() {
  static const bench::ScratchRepository repository(
      "submodule-bench",
      "export GIT_CONFIG_COUNT=3 GIT_CONFIG_KEY_0=protocol.file.allow GIT_CONFIG_VALUE_0=always "
      "GIT_CONFIG_KEY_1=user.name GIT_CONFIG_VALUE_1=b GIT_CONFIG_KEY_2=user.email GIT_CONFIG_VALUE_2=b@b && "
      "git init -q -b main source && (cd source && seq -f 'f%03g.txt' 0 199 | xargs touch && git add -A && "
      "git commit -qm files) && git init -q -b main super && cd super && "
      "for i in $(seq 1 20); do git submodule -q add ../source sub$i; done && git commit -qm subs && "
      "for i in $(seq 1 20); do echo x > sub$i/f000.txt; done");
  return repository.path();
}

double ms(Clock::duration d, const benchmark::State& state) {
  return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
}

void BM_SubmoduleLoad(benchmark::State& state) {
  const auto root = superproject() / "super";
  const auto settings = model::discovery_settings();
  const auto trusted = [](const std::filesystem::path& path) { return model::RepositoryTrust{true, path}; };
  const auto untrusted = [](const std::filesystem::path& path) { return model::RepositoryTrust{false, path}; };
  const auto listing = git::GitCommand::make(root, {"config", "--list", "--show-scope", "--includes", "-z"});
  Clock::duration trusted_time{}, untrusted_time{}, superproject_only_time{}, held_back_time{};
  for (auto _ : state) {
    auto start = Clock::now();
    auto trusted_load = model::load_context(root, model::DiscoveryGeneration{1}, settings, {}, trusted);
    auto second = Clock::now();
    auto untrusted_load = model::load_context(root, model::DiscoveryGeneration{1}, settings, {}, untrusted);
    auto third = Clock::now();
    auto listed = git::run(settings, listing, {});
    auto only_superproject = model::load_context(root, model::DiscoveryGeneration{1}, settings, {}, trusted);
    auto fourth = Clock::now();
    auto held = git::repository::read_held_back(settings, {}, root);
    auto end = Clock::now();
    if (!trusted_load || !untrusted_load || !listed || !only_superproject || !held) state.SkipWithError("git failed");
    trusted_time += second - start;
    untrusted_time += third - second;
    superproject_only_time += fourth - third;
    held_back_time += end - fourth;
  }
  state.counters["trusted_ms"] = ms(trusted_time, state);
  state.counters["untrusted_ms"] = ms(untrusted_time, state);
  state.counters["superproject_only_ms"] = ms(superproject_only_time, state);
  state.counters["held_back_ms"] = ms(held_back_time, state);
}
BENCHMARK(BM_SubmoduleLoad)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
