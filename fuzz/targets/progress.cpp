// Git's progress lines on standard error: the line parser and the splitter.
//
// Checks: a value has a phase of 1 to 80 scalar values of valid UTF-8, a percent of at most 100,
// counts in pairs, and a percent or counts; the splitter never reports a value twice in a row and
// reports the same values whether the bytes come at once or one by one.

#include <string>
#include <vector>

#include "git/remote/progress_line.hpp"
#include "git/remote/progress_line_splitter.hpp"
#include "platform/utf8.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git::remote;

std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) ovix::platform::decode_utf8(text, pos);
  return n;
}

std::vector<SyncProgress> split(std::string_view bytes, std::size_t chunk) {
  ProgressLineSplitter splitter;
  std::vector<SyncProgress> reports;
  const ProgressReporter reporter = [&](const SyncProgress& p) { reports.push_back(p); };
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    progress_line_splitter(splitter, bytes.substr(at, chunk), reporter);
  }
  splitter.finish(reporter);
  return reports;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ovix::fuzz::as_text(data, size);
  if (const auto value = parse_progress_line(bytes)) {
    OVIX_FUZZ_CHECK(ovix::platform::is_valid_utf8(value->phase));
    const std::size_t length = scalar_count(value->phase);
    OVIX_FUZZ_CHECK(length >= 1 && length <= kMaxPhaseLength);
    OVIX_FUZZ_CHECK(!value->percent || *value->percent <= 100);
    OVIX_FUZZ_CHECK(value->current.has_value() == value->total.has_value());
    OVIX_FUZZ_CHECK(value->percent || value->current);
  }
  const auto whole = split(bytes, bytes.size() + 1);
  for (std::size_t i = 1; i < whole.size(); ++i) OVIX_FUZZ_CHECK(!(whole[i] == whole[i - 1]));
  OVIX_FUZZ_CHECK(split(bytes, 1) == whole);
  return 0;
}
