// `refs PATH`: local branches with upstream tracking, then tags with their targets, one per line.
#include <cstdio>

#include "git/refs.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

// Loads the refs of one repository under a cancellable token and prints them as key=value lines,
// branches before tags. Bad arguments end with the usage status, and a failed load prints its
// message and no ref lines.
constexpr const char* kUsage = "refs PATH [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_refs(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, list_job_settings(), 1);
  if (!parsed) return usage(kUsage);
  platform::CancelToken cancel;
  // Declared after the token it works on, so it is destroyed first.
  CancelTimer timer(parsed->options, cancel);
  auto refs = git::load_refs(parsed->positionals[0], parsed->options.settings, cancel);
  if (!refs) return fail(git::refs_failure(refs.error()).message);
  for (const auto& b : refs->branches) {
    // The strings made by escape are temporaries that live until the whole printf call ends, which
    // keeps their c_str pointers valid, including the one inside the conditional.
    std::printf("branch full_name=%s name=%s id=%s upstream=%s ahead=%u behind=%u head=%s\n",
                escape(b.full_name).c_str(), escape(b.name).c_str(), escape(b.id).c_str(),
                b.upstream ? escape(*b.upstream).c_str() : "(none)", b.ahead, b.behind, b.is_head ? "true" : "false");
  }
  for (const auto& t : refs->tags) {
    std::printf("tag full_name=%s name=%s id=%s target=%s\n", escape(t.full_name).c_str(), escape(t.name).c_str(),
                escape(t.id).c_str(), escape(t.target).c_str());
  }
  return 0;
}

const Registrar reg{"refs", kUsage, &run_refs};

}  // namespace
}  // namespace ovix::probe
