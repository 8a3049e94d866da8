// `refspec REF SPEC`: the source ref the fetch refspec SPEC maps onto the remote-tracking ref REF,
// as `match=SOURCE`, or `match=-`.
#include <cstdio>

#include "git/remote/fetch_refspec.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "refspec REF SPEC";

int run_refspec(std::span<const std::string> args) {
  if (args.size() != 2) return usage(kUsage);
  const auto source = git::remote::match_fetch_refspec(args[0], args[1]);
  std::printf("match=%s\n", source ? escape(*source).c_str() : "-");
  return 0;
}

const Registrar reg{"refspec", kUsage, &run_refspec};

}  // namespace
}  // namespace ovix::probe
