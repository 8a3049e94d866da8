// `history PATH [--offset N] [--page-size N]`: one page of the commit history, one field per
// line ("<index>.<field>=<value>"), after the page's offset, flag and count.
#include <cstdio>

#include "git/history/history_page.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage =
    "history PATH [--offset N] [--page-size N] [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_history(std::span<const std::string> args) {
  // The braces name the options that take a number; their values are looked up in counts below.
  auto parsed = parse_read_args(args, history_job_settings(), 1, {"--offset", "--page-size"});
  if (!parsed) return usage(kUsage);
  const std::size_t offset = parsed->counts.contains("--offset") ? parsed->counts["--offset"] : 0;
  // contains is asked first because operator[] on a missing key would insert 0, and the default of
  // 100 would be lost.
  const std::size_t page_size = parsed->counts.contains("--page-size") ? parsed->counts["--page-size"] : 100;
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  auto page = git::history::load_page(parsed->positionals[0], offset, page_size, parsed->options.settings, cancel);
  if (!page) return fail(git::history_failure(page.error()).message);
  // The offset comes from the returned page, not from the argument.
  std::printf("offset=%zu\nhas_more=%s\ncount=%zu\n", page->offset, page->has_more ? "true" : "false",
              page->commits.size());
  // The index is the place within the page and restarts at 0: with --offset 200 the first commit
  // still prints as "0.id".
  for (std::size_t i = 0; i < page->commits.size(); ++i) {
    const auto& c = page->commits[i];
    std::printf("%zu.id=%s\n", i, escape(c.id).c_str());
    std::printf("%zu.parents=%s\n", i, join_escaped(c.parents, " ").c_str());
    // Each ref gets its own line under the same key, so a commit without refs has none, while the
    // parents share one line that is printed even when there are none.
    for (const auto& ref : c.refs) std::printf("%zu.ref=%s\n", i, escape(ref).c_str());
    std::printf("%zu.author_name=%s\n", i, escape(c.author_name).c_str());
    std::printf("%zu.author_date=%s\n", i, escape(c.author_date).c_str());
    std::printf("%zu.subject=%s\n", i, escape(c.subject).c_str());
  }
  return 0;
}

const Registrar reg{"history", kUsage, &run_history};

}  // namespace
}  // namespace ovix::probe
