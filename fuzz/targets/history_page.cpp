// A page of the commit history (`log -z --format=%H%x00%P%x00%D%x00%an%x00%aI%x00%s`).
//
// Checks: a page holds at most its size and says there is more exactly when Git listed more; a
// smaller page of the same output is the start of the larger one; every commit's ids are object
// ids; the search text of every commit can be made.

#include <algorithm>
#include <limits>
#include <string_view>

#include "git/history/history_page.hpp"
#include "git/record_fields.hpp"
#include "platform/utf8.hpp"
#include "support/check.hpp"

using namespace ovix::git;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output = ovix::fuzz::as_text(data, size);
  const std::size_t page_size = ovix::fuzz::take_byte(output) % 8;

  const auto all = history::parse_page(output, 3, std::numeric_limits<std::size_t>::max());
  const auto page = history::parse_page(output, 3, page_size);
  OVIX_FUZZ_CHECK(all.has_value() == page.has_value());
  if (!page) {
    OVIX_FUZZ_CHECK(page.error().is_malformed());
    return 0;
  }
  OVIX_FUZZ_CHECK(page->offset == 3 && !all->has_more);
  OVIX_FUZZ_CHECK(page->commits.size() <= page_size);
  OVIX_FUZZ_CHECK(page->has_more == (all->commits.size() > page_size));
  OVIX_FUZZ_CHECK(std::equal(page->commits.begin(), page->commits.end(), all->commits.begin()));
  for (const auto& commit : all->commits) {
    OVIX_FUZZ_CHECK(is_object_id(commit.id));
    for (const auto& parent : commit.parents) OVIX_FUZZ_CHECK(is_object_id(parent));
    for (const auto& ref : commit.refs) OVIX_FUZZ_CHECK(ref.find(", ") == std::string::npos);
    OVIX_FUZZ_CHECK(ovix::platform::is_valid_utf8(commit.search_text()));
  }
  return 0;
}
