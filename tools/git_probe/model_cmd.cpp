// `model PATH [--page-size N]`: loads history pages into the history model until it wants no
// more, then prints one line per row with its lanes, and the paging flags.
#include <cstdio>

#include "git/history/history_page.hpp"
#include "model/history/history_model.hpp"
#include "probe.hpp"
#include "read_args.hpp"

namespace ovix::probe {
namespace {

constexpr const char* kUsage = "model PATH [--page-size N] [--program P] [--timeout-ms N] [--cancel-after-ms N]";

// Joins with commas and no trailing one: 0 and 2 give "0,2", and an empty list gives an empty
// string.
std::string indexes(const std::vector<std::size_t>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

int run_model(std::span<const std::string> args) {
  auto parsed = parse_read_args(args, history_job_settings(), 1, {"--page-size"});
  if (!parsed) return usage(kUsage);
  // Without the option a page holds 100 commits.
  const std::size_t page_size = parsed->counts.contains("--page-size") ? parsed->counts["--page-size"] : 100;
  if (page_size == 0) return usage(kUsage);  // empty pages never advance the model
  platform::CancelToken cancel;
  CancelTimer timer(parsed->options, cancel);
  model::history::HistoryModel history;
  std::size_t pages = 0;
  // At least one page is loaded, even for an empty history. The model's loaded count is the next
  // page's offset, so the loop depends on append_page to advance that count and to clear has_more
  // at the end.
  do {
    auto page = git::history::load_page(parsed->positionals[0], history.loaded, page_size, parsed->options.settings,
                                        cancel);
    // Rows are printed only after the loop, so a failure on a later page prints the error and none
    // of the rows already loaded.
    if (!page) return fail(git::history_failure(page.error()).message);
    history.append_page(std::move(*page));
    ++pages;
  } while (history.has_more);

  std::printf("rows=%zu\n", history.entries->size());
  for (std::size_t i = 0; i < history.entries->size(); ++i) {
    const auto& row = *(*history.entries)[i];
    std::printf("%zu id=%s lane=%zu before=%s after=%s parents=%s root=%s\n", i, escape(row.commit->id).c_str(),
                row.lane, join_escaped(*row.lanes_before, ",").c_str(), join_escaped(*row.lanes_after, ",").c_str(),
                indexes(*row.parent_lanes).c_str(), row.is_root ? "true" : "false");
  }
  // These come from the model's final state; capped is printed beside has_more because both bear
  // on why paging stopped.
  std::printf("pages=%zu\nloaded=%zu\nhas_more=%s\ncapped=%s\n", pages, history.loaded,
              history.has_more ? "true" : "false", history.capped ? "true" : "false");
  return 0;
}

const Registrar reg{"model", kUsage, &run_model};

}  // namespace
}  // namespace ovix::probe
