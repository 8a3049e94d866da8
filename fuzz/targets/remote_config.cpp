// The remote listing's readers (remote names, URL and fetch refspec records, remote-tracking
// refs), the single-value and ahead/behind readers of the upstream, fetch refspec matching and
// credential redaction, all on the same bytes.
//
// Checks: every limit holds; names are non-empty, unique and free of NUL, line feed and trailing
// carriage return; kept URLs are already redacted; tracking ids are object ids; a matched source
// is a heads ref; a single value is one non-empty line; redaction never lengthens a text and a
// redacted URL stays as it is when redacted again.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "git/record_fields.hpp"
#include "git/remote/fetch_refspec.hpp"
#include "git/remote/redaction.hpp"
#include "git/remote/remote_config_records.hpp"
#include "git/remote/upstream.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git;
using namespace ovix::git::remote;

void check_names(std::string_view output) {
  const auto names = parse_remote_names(output);
  if (!names) return;
  OVIX_FUZZ_CHECK(names->size() <= kMaxRemotes);
  OVIX_FUZZ_CHECK(std::set<std::string>(names->begin(), names->end()).size() == names->size());
  for (const auto& name : *names) {
    OVIX_FUZZ_CHECK(!name.empty() && !name.ends_with('\r'));
    OVIX_FUZZ_CHECK(name.find('\0') == std::string::npos && name.find('\n') == std::string::npos);
  }
}

void check_records(std::string_view output) {
  if (const auto urls = parse_remote_urls(output)) {
    for (const auto& [name, lists] : *urls) {
      OVIX_FUZZ_CHECK(!name.empty());
      OVIX_FUZZ_CHECK(lists.fetch.size() <= kMaxUrlsPerKind && lists.push.size() <= kMaxUrlsPerKind);
      for (const auto& url : lists.fetch) OVIX_FUZZ_CHECK(redact_url(url) == url);
      for (const auto& url : lists.push) OVIX_FUZZ_CHECK(redact_url(url) == url);
    }
  }
  if (const auto refspecs = parse_fetch_refspecs(output)) {
    for (const auto& [name, list] : *refspecs) OVIX_FUZZ_CHECK(!name.empty() && list.size() <= kMaxFetchRefspecs);
  }
  if (const auto refs = parse_remote_tracking_refs(output)) {
    OVIX_FUZZ_CHECK(refs->size() <= kMaxTrackingRefs);
    for (const auto& [name, oid] : *refs) OVIX_FUZZ_CHECK(is_object_id(oid));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output = ovix::fuzz::as_text(data, size);
  check_names(output);
  check_records(output);

  if (const auto value = single_value_output(output, "value")) {
    OVIX_FUZZ_CHECK(!value->empty() && value->find('\n') == std::string::npos && !value->ends_with('\r'));
  }
  (void)parse_ahead_behind(output);

  // The first line as a remote-tracking ref, the rest as a refspec.
  const std::size_t lf = output.find('\n');
  if (lf != std::string_view::npos) {
    if (const auto source = match_fetch_refspec(output.substr(0, lf), output.substr(lf + 1))) {
      OVIX_FUZZ_CHECK(source->starts_with("refs/heads/"));
    }
  }

  const std::string redacted_url = redact_url(output);
  OVIX_FUZZ_CHECK(redacted_url.size() <= output.size());
  OVIX_FUZZ_CHECK(redact_url(redacted_url) == redacted_url);
  OVIX_FUZZ_CHECK(redact_credentials(output).size() <= output.size());
  return 0;
}
