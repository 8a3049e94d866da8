// `status-parse ROOT FILE`: reads FILE as the output of the porcelain v2 status command run in
// ROOT and prints every entry, or "error: <display text>".
#include <cstdio>
#include <fstream>
#include <iterator>

#include "git/status/status_reader.hpp"
#include "probe.hpp"
#include "status_print.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "status-parse ROOT FILE";

int run_status_parse(std::span<const std::string> args) {
  if (args.size() != 2) return usage(kUsage);
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return fail("cannot read " + args[1]);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  auto map = git::status::parse(args[0], bytes);
  if (!map) return fail(map.error().display());
  print_status(*map);
  return 0;
}

const Registrar reg{"status-parse", kUsage, &run_status_parse};

}  // namespace
}  // namespace ovix::probe
