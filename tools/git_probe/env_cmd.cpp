// `env [--interactive]`: the environment a Git child would receive, one entry per line, sorted.
#include <algorithm>
#include <cstdio>

#include "git/command/child_environment.hpp"
#include "platform/environment.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

int run_env(std::span<const std::string> args) {
  bool interactive = false;
  for (const auto& a : args) {
    if (a != "--interactive") return usage("env [--interactive]");
    interactive = true;
  }
  platform::EnvironmentChanges changes;
  std::vector<std::string_view> base = platform::current_environment();
  git::command::configure_environment(changes, interactive, base);
  std::vector<std::string> entries = changes.apply(base);
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) std::printf("%s\n", escape(e).c_str());
  return 0;
}

const Registrar reg{"env", "env [--interactive]", &run_env};

}  // namespace
}  // namespace ovix::probe
