// The branch headers of `status --porcelain=v2 --branch -z` read by the synchronisation HEAD check.
//
// Checks: the HEAD found is well-formed (a branch or detached id of at least 40 hexadecimal
// digits, a non-empty unborn name), Unchanged only for the planned HEAD, and Cancelled never.

#include <string>

#include "git/remote/head_check.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git::remote;
using ovix::git::repository::HeadState;

bool is_id(std::string_view id) {
  return id.size() >= 40 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ovix::fuzz::as_text(data, size);
  const HeadState planned{HeadState::Branch{"main", std::string(40, 'a')}};
  const auto request = SyncRequest::fetch(1, "/r", "/r", 1, planned, "origin");
  OVIX_FUZZ_CHECK(request.has_value());
  const HeadCheck check = head_check_from_status(*request, bytes);
  OVIX_FUZZ_CHECK(!std::holds_alternative<HeadCheck::Cancelled>(check.value));
  if (const auto* changed = std::get_if<HeadCheck::Changed>(&check.value)) {
    OVIX_FUZZ_CHECK(!(changed->found == planned));
    if (const auto* branch = std::get_if<HeadState::Branch>(&changed->found.value)) {
      OVIX_FUZZ_CHECK(is_id(branch->id) && !branch->name.empty());
    } else if (const auto* unborn = std::get_if<HeadState::Unborn>(&changed->found.value)) {
      OVIX_FUZZ_CHECK(!unborn->name.empty() && unborn->name != "(detached)");
    } else {
      OVIX_FUZZ_CHECK(is_id(std::get<HeadState::Detached>(changed->found.value).id));
    }
  }
  return 0;
}
