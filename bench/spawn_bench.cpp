// Starting one Git child while this process holds little and much memory: `git version` with 4 MB
// and with 500 MB of ballast resident. Starting must not copy the address space, so the two stay
// close.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>

#include "git/command/runner.hpp"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPage = 4096;

void BM_GitVersionWithBallast(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  // Every page written, so all of it is resident and mapped.
  std::unique_ptr<char[]> ballast(new char[bytes]);
  for (std::size_t at = 0; at < bytes; at += kPage) ballast[at] = static_cast<char>(at >> 12);
  benchmark::DoNotOptimize(ballast.get());

  ovix::git::GitSettings settings{"git", 20s, 1 << 20, 64 << 10};
  auto command = ovix::git::GitCommand::make("/", {"version"});
  for (auto _ : state) {
    auto result = ovix::git::run(settings, command, ovix::platform::CancelToken{});
    if (!result) {
      state.SkipWithError("git version failed");
      break;
    }
    benchmark::DoNotOptimize(result->stdout_bytes.data());
  }
  benchmark::ClobberMemory();
}
BENCHMARK(BM_GitVersionWithBallast)->Arg(4)->Arg(500)->ArgName("ballast_mb")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
