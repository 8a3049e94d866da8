/*
 * Rebuilds progress lines from chunks of any size and reports the values that changed. The
 * splitter's buffer carries an unfinished line into the next call, and terminators and finish both
 * empty it through end_line.
 */
#include "git/remote/progress_line_splitter.hpp"

#include "git/remote/progress_line.hpp"

namespace ovix::git::remote {

namespace {

void end_line(ProgressLineSplitter& splitter, const ProgressReporter& reporter) {
  if (splitter.line.empty()) return;
  auto progress = parse_progress_line(splitter.line);
  splitter.line.clear();
  if (!progress || progress == splitter.last_reported) return;
  // Copied before the value is moved into the report, as the next line is compared with it.
  splitter.last_reported = progress;
  reporter(SyncProgress{SyncProgress::Reported{std::move(*progress)}});
}

}  // namespace

void progress_line_splitter(ProgressLineSplitter& splitter, std::string_view chunk, const ProgressReporter& reporter) {
  for (const char c : chunk) {
    if (c == '\n' || c == '\r') {
      end_line(splitter, reporter);
    } else if (splitter.line.size() < kProgressLineLimit) {
      splitter.line.push_back(c);
    }
  }
}

void ProgressLineSplitter::finish(const ProgressReporter& reporter) { end_line(*this, reporter); }

}  // namespace ovix::git::remote
