// Porcelain v2 status output (`status --porcelain=v2 -z ...`).
//
// Checks on an accepted output: every entry is internally consistent (conflict exactly with
// stages, object ids well formed and never all zeros, modes never zero), and no record of the
// output yields more than one entry. The root does not exist, so every presence query answers
// without touching a real tree; only an untracked path, which Git has just found, is present.

#include <algorithm>
#include <string_view>

#include "git/status/status_reader.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git::status;

bool is_id(const std::string& id) {
  const bool hex = std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  return hex && (id.size() == 40 || id.size() == 64) && id.find_first_not_of('0') != std::string::npos;
}

void check_entry(const StatusEntry& entry) {
  OVIX_FUZZ_CHECK(entry.conflict.has_value() == entry.stages.has_value());
  if (entry.index_id) OVIX_FUZZ_CHECK(is_id(*entry.index_id));
  if (entry.index_mode) OVIX_FUZZ_CHECK(*entry.index_mode != 0);
  if (entry.worktree_mode) OVIX_FUZZ_CHECK(*entry.worktree_mode != 0);
  if (entry.stages) {
    for (const auto& stage : *entry.stages) {
      if (stage) OVIX_FUZZ_CHECK(is_id(stage->id) && stage->mode != 0);
    }
  }
  OVIX_FUZZ_CHECK(entry.presence != WorktreePresence::Present || entry.worktree_code == ChangeCode::Added);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output = ovix::fuzz::as_text(data, size);
  const auto map = parse("/nonexistent/ovix-fuzz-root", output);
  if (!map) {
    OVIX_FUZZ_CHECK(!map.error().display().empty());
    return 0;
  }
  OVIX_FUZZ_CHECK(map->size() <= static_cast<std::size_t>(std::count(output.begin(), output.end(), '\0')));
  for (const auto& [path, entry] : *map) check_entry(entry);
  return 0;
}
