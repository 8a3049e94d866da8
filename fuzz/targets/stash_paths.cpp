// The batched path listing of stashes (`log --stdin --no-walk ... --name-only -z
// --format=%x1e%H%x00`). The requested revisions come from the input itself: every header id it
// holds, each taken or left out by a bit of the first byte, and sometimes one it does not hold.
//
// Checks: an accepted batch has exactly the requested ids, and every path is non-empty UTF-8.

#include <set>
#include <string>
#include <string_view>

#include "git/path_order.hpp"
#include "git/records.hpp"
#include "git/stash/stash_paths.hpp"
#include "platform/utf8.hpp"
#include "support/check.hpp"

using namespace ovix::git;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output = ovix::fuzz::as_text(data, size);
  const std::uint8_t choice = ovix::fuzz::take_byte(output);

  std::set<std::string, std::less<>> requested;
  std::size_t header = 0;
  for (std::string_view field : split_nul_fields(output)) {
    if (field.empty() || field.front() != '\x1e') continue;
    if ((choice >> (header++ % 7)) & 1) requested.emplace(field.substr(1));
  }
  if (choice & 0x80) requested.emplace(40, 'f');

  const auto paths = stash::parse_path_batch(output, requested);
  if (!paths) {
    OVIX_FUZZ_CHECK(paths.error().is_malformed());
    return 0;
  }
  OVIX_FUZZ_CHECK(paths->size() == requested.size());
  for (const auto& [id, list] : *paths) {
    OVIX_FUZZ_CHECK(requested.contains(id));
    for (const auto& path : list) {
      OVIX_FUZZ_CHECK(!path_view(path).empty());
    }
  }
  return 0;
}
