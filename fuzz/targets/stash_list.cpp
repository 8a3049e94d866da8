// The stash list (`stash list --format=%gd%x00%H%x00%P%x00%aI%x00%gs`).
//
// Checks: one entry per line record; selectors have their shape; a key's id is its revision;
// equal contents are numbered from the oldest, so the keys of one list are all different.

#include <set>
#include <string_view>
#include <tuple>

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "git/stash/stash_entry.hpp"
#include "support/check.hpp"

using namespace ovix::git;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output = ovix::fuzz::as_text(data, size);
  const auto entries = stash::parse_stash_list(output);
  if (!entries) {
    OVIX_FUZZ_CHECK(entries.error().is_malformed());
    return 0;
  }
  OVIX_FUZZ_CHECK(entries->size() == split_record_lines(output).size());
  std::set<std::tuple<std::string, std::string, std::string, std::string, std::size_t>> keys;
  for (const auto& entry : *entries) {
    const auto& key = entry.key;
    OVIX_FUZZ_CHECK(entry.selector.starts_with("stash@{") && entry.selector.ends_with('}'));
    OVIX_FUZZ_CHECK(key.revision == key.id && is_object_id(key.id));
    OVIX_FUZZ_CHECK(key.date == entry.date && key.subject == entry.subject);
    OVIX_FUZZ_CHECK(entry.paths.empty());
    if (entry.first_parent) OVIX_FUZZ_CHECK(is_object_id(*entry.first_parent));
    OVIX_FUZZ_CHECK(keys.emplace(key.id, key.parents, key.date, key.subject, key.ordinal).second);
  }
  return 0;
}
