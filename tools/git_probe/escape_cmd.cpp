// `escape TEXT...`: prints each argument escaped, one per line; shows the probe's output form.
#include <cstdio>

#include "probe.hpp"

namespace ovix::probe {
namespace {

int run_escape(std::span<const std::string> args) {
  for (const auto& a : args) std::printf("%s\n", escape(a).c_str());
  return 0;
}

const Registrar reg{"escape", "escape TEXT...", &run_escape};

}  // namespace
}  // namespace ovix::probe
