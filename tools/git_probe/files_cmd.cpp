// `files PATH ID`: the paths one commit changed, in Git's order.
#include <cstdio>

#include "git/history/changed_paths.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "files PATH ID [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_files(std::span<const std::string> args) {
  // The 2 asks for both positionals, which are read by index below without a further check.
  auto parsed = parse_read_args(args, history_job_settings(), 2);
  if (!parsed) return usage(kUsage);
  platform::CancelToken cancel;
  // The timer runs beside the load and is dropped on return, which stops it if the delay has not
  // passed yet.
  CancelTimer timer(parsed->options, cancel);
  auto changed = git::history::load_changed_paths(parsed->positionals[0], parsed->positionals[1],
                                                  parsed->options.settings, cancel);
  // A failure returns before the lines below, so a commit and count are printed only for a loaded
  // list.
  if (!changed) return fail(git::history_failure(changed.error()).message);
  std::printf("commit=%s\ncount=%zu\n", escape(changed->commit).c_str(), changed->paths.size());
  for (const auto& path : changed->paths) std::printf("path=%s\n", escape(path.native()).c_str());
  return 0;
}

const Registrar reg{"files", kUsage, &run_files};

}  // namespace
}  // namespace ovix::probe
