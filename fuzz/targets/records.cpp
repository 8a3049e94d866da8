// Splitting Git's output into NUL fields and line records, the changed-path lists and the commit
// details read from them.
//
// Checks: the NUL fields put back together are the input; line records hold no line feed and are
// never empty; a changed-path list holds every non-empty field, whatever its bytes; the
// detail fields are at most ten and put back together are the input.

#include <algorithm>
#include <string>
#include <string_view>

#include "git/history/commit_details.hpp"
#include "git/history/history_fields.hpp"
#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git;

std::string joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += '\0';
    out += pieces[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ovix::fuzz::as_text(data, size);

  const auto fields = split_nul_fields(bytes);
  OVIX_FUZZ_CHECK(fields.size() == static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0')) + 1);
  OVIX_FUZZ_CHECK(joined(fields) == bytes);

  for (std::string_view record : split_record_lines(bytes)) {
    OVIX_FUZZ_CHECK(!record.empty() && record.find('\n') == std::string_view::npos);
    OVIX_FUZZ_CHECK(record.data() >= bytes.data() && record.data() + record.size() <= bytes.data() + bytes.size());
  }

  const auto paths = history::collect_changed_paths(bytes);
  const auto non_empty = std::count_if(fields.begin(), fields.end(), [](std::string_view f) { return !f.empty(); });
  OVIX_FUZZ_CHECK(paths.size() == static_cast<std::size_t>(non_empty));

  const auto detail = history::detail_fields(bytes);
  OVIX_FUZZ_CHECK(!detail.empty() && detail.size() <= history::kDetailFields);
  OVIX_FUZZ_CHECK(joined(detail) == bytes);
  if (const auto details = history::parse_commit_details(bytes)) {
    OVIX_FUZZ_CHECK(detail.size() == history::kDetailFields);
    OVIX_FUZZ_CHECK(is_object_id(details->id));
    for (const auto& parent : details->parents) OVIX_FUZZ_CHECK(is_object_id(parent));
    OVIX_FUZZ_CHECK(details->body.empty() || (details->body.back() != '\n' && details->body.back() != '\r'));
  } else {
    OVIX_FUZZ_CHECK(details.error().is_malformed());
  }
  return 0;
}
