// Branches and tags (`for-each-ref` with six NUL-separated fields per line), and the tracking
// text and counts inside them.
//
// Checks: names are their full names without the prefix; ids are object ids; a tag always has a
// target; a tracking count is accepted exactly when it is an optional '+' and decimal digits
// below 2^32, with that value.

#include <charconv>
#include <string_view>

#include "git/record_fields.hpp"
#include "git/refs.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git;

// The count a plain reading of the digits gives, for comparison.
std::optional<std::uint32_t> reference_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output = ovix::fuzz::as_text(data, size);

  OVIX_FUZZ_CHECK(parse_track_count(output) == reference_count(output));
  if (const auto counts = parse_tracking(output); !counts) {
    OVIX_FUZZ_CHECK(counts.error().is_malformed());
  }

  const auto lists = parse_refs(output);
  if (!lists) {
    OVIX_FUZZ_CHECK(lists.error().is_malformed());
    return 0;
  }
  for (const auto& branch : lists->branches) {
    OVIX_FUZZ_CHECK(branch.full_name == "refs/heads/" + branch.name);
    OVIX_FUZZ_CHECK(is_object_id(branch.id));
    OVIX_FUZZ_CHECK(!branch.upstream || !branch.upstream->empty());
  }
  for (const auto& tag : lists->tags) {
    OVIX_FUZZ_CHECK(tag.full_name == "refs/tags/" + tag.name);
    OVIX_FUZZ_CHECK(is_object_id(tag.id) && !tag.target.empty());
  }
  return 0;
}
