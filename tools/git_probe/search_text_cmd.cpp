// `search-text PATH ID`: the text a history search matches a loaded commit against. Pages are
// loaded into the history model until the commit is found or no more history is wanted.
#include <cstdio>

#include "git/history/history_page.hpp"
#include "model/history/history_model.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "search-text PATH ID [--program P] [--timeout-ms N] [--cancel-after-ms N]";

int run_search_text(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, history_job_settings(), 2);
  if (!parsed) return usage(kUsage);
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  model::history::HistoryModel history;
  do {
    auto page = git::history::load_page(parsed->positionals[0], history.loaded, 100, parsed->options.settings, cancel);
    if (!page) return fail(git::history_failure(page.error()).message);
    history.append_page(std::move(*page));
    if (auto commit = history.commit_by_id(parsed->positionals[1])) {
      std::printf("%s\n", escape(commit->search_text()).c_str());
      return 0;
    }
  } while (history.has_more);
  return fail("commit not loaded: " + parsed->positionals[1]);
}

const Registrar reg{"search-text", kUsage, &run_search_text};

}  // namespace
}  // namespace ovix::probe
