// `stashes PATH`: every stash with its key and its changed paths, newest first.
#include <cstdio>

#include "git/stash/stash_paths.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "stashes PATH [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_stashes(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, list_job_settings(), 1);
  if (!parsed) return usage(kUsage);
  // Declared before the timer that works on it, so it is destroyed after the timer when the
  // function returns.
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  auto stashes = git::stash::load_stashes(parsed->positionals[0], parsed->options.settings, cancel);
  if (!stashes) return fail(git::stash_failure(stashes.error()).message);
  for (const auto& s : *stashes) {
    // The strings made by `escape` live until the whole printf statement ends, so their `c_str()`
    // pointers are good here. A stash without a first parent prints "(none)", which keeps the
    // field in place.
    std::printf("stash selector=%s id=%s ordinal=%zu first_parent=%s date=%s subject=%s\n",
                escape(s.selector).c_str(), escape(s.key.id).c_str(), s.key.ordinal,
                s.first_parent ? escape(*s.first_parent).c_str() : "(none)", escape(s.date).c_str(),
                escape(s.subject).c_str());
    // Paths follow their stash, indented by two spaces. A stash with no paths prints its header
    // line alone.
    for (const auto& path : s.paths) std::printf("  path=%s\n", escape(path.native()).c_str());
  }
  return 0;
}

const Registrar reg{"stashes", kUsage, &run_stashes};

}  // namespace
}  // namespace ovix::probe
