// `progress FILE [--chunk N]`: feeds FILE's bytes to one progress splitter in chunks of N bytes
// (default 16384), then finishes it. Prints per report `progress=<status text>` with `phase=`,
// `percent=`, `current=` and `total=` ("-" when absent).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "git/remote/progress_line_splitter.hpp"
#include "git_options.hpp"
#include "probe.hpp"

namespace ovix::probe {
namespace {

// Replays a saved progress stream through a single splitter, so that the effect of chunk borders
// on parsing can be seen. The whole file is read into memory first and then cut into views of the
// chosen size, which stay valid because the buffer outlives the loop. Reports reach standard
// output through the print_report callback as the splitter produces them.
constexpr const char* kUsage = "progress FILE [--chunk N]";

template <typename T>
std::string or_dash(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "-";
}

void print_report(const git::remote::SyncProgress& progress) {
  std::printf("progress=%s\n", escape(git::remote::sync_progress_text(progress)).c_str());
  // get_if gives null when the report holds another alternative, and then the progress= line
  // stands alone.
  const auto* reported = std::get_if<git::remote::SyncProgress::Reported>(&progress.value);
  if (reported == nullptr) return;
  const auto& p = reported->progress;
  std::printf("phase=%s\npercent=%s\ncurrent=%s\ntotal=%s\n", escape(p.phase).c_str(), or_dash(p.percent).c_str(),
              or_dash(p.current).c_str(), or_dash(p.total).c_str());
}

int run_progress(std::span<const std::string> args) {
  std::optional<std::string> file;
  std::uint64_t chunk = 16384;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--chunk" && i + 1 < args.size()) {
      auto n = parse_count(args[++i]);
      // Zero is refused because the feeding loop advances by this amount and would never end.
      if (!n || *n == 0) return usage(kUsage);
      chunk = *n;
    } else if (!file) {
      file = args[i];
    } else {
      return usage(kUsage);
    }
  }
  if (!file) return usage(kUsage);
  std::ifstream in(*file, std::ios::binary);
  if (!in) return fail("cannot read " + *file);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  git::remote::ProgressLineSplitter splitter;
  const git::remote::ProgressReporter reporter = print_report;
  // substr shortens the last piece: 40000 bytes with the default size go in as 16384, 16384 and
  // 7232. An empty file skips the loop and goes straight to finish.
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    git::remote::progress_line_splitter(splitter, std::string_view(bytes).substr(at, chunk), reporter);
  }
  splitter.finish(reporter);
  return 0;
}

const Registrar reg{"progress", kUsage, &run_progress};

}  // namespace
}  // namespace ovix::probe
