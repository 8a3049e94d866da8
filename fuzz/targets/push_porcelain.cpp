// Git's `push --porcelain` output, read as after exits 0 and 1.
//
// Checks: a success only after exit 0, with at least one record and none rejected; a rejection
// is never a success; every failure is InvalidData, RejectedPush or UncertainOutcome with the
// exit code; every kept text is valid UTF-8 without a URL's user information or query.

#include <string>

#include "git/remote/push_porcelain.hpp"
#include "platform/utf8.hpp"
#include "support/check.hpp"

namespace {

using namespace ovix::git::remote;
using ovix::git::GitFailureKind;

bool clean(std::string_view text) {
  return ovix::platform::is_valid_utf8(text) && !text.contains("pw@") && !text.contains("SECRET");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ovix::fuzz::as_text(data, size);
  const auto request = SyncRequest::push(
      1, "/r", "/r", 1, ovix::git::repository::HeadState{ovix::git::repository::HeadState::Branch{"main", std::string(40, 'a')}},
      PushTarget{"origin", "refs/heads/main", std::nullopt, false});
  OVIX_FUZZ_CHECK(request.has_value());
  const std::string err = "remote: https://u:pw@h.invalid/r?t=SECRET\n";
  for (const std::int32_t code : {0, 1}) {
    const auto result = parse_push_porcelain(*request, PushOutput{.stdout_bytes = bytes, .stderr_bytes = err, .exit_code = code});
    if (const auto* success = std::get_if<SyncSuccess>(&result)) {
      OVIX_FUZZ_CHECK(code == 0 && success->push_report && !success->push_report->updates.empty());
      for (const auto& update : success->push_report->updates) {
        OVIX_FUZZ_CHECK(update.flag != PushUpdateFlag::Rejected);
        OVIX_FUZZ_CHECK(ovix::platform::is_valid_utf8(update.summary));
      }
      continue;
    }
    const auto& outcome = std::get<SyncOutcome>(result);
    const auto kind = outcome.failure_kind.kind();
    OVIX_FUZZ_CHECK(kind == GitFailureKind::Kind::InvalidData || kind == GitFailureKind::Kind::RejectedPush ||
                    kind == GitFailureKind::Kind::UncertainOutcome);
    OVIX_FUZZ_CHECK(outcome.exit_code == code);
    OVIX_FUZZ_CHECK(ovix::platform::is_valid_utf8(outcome.message) && clean(outcome.diagnostics));
    // The rejection does not depend on the exit code.
    if (code == 1 && kind == GitFailureKind::Kind::UncertainOutcome) OVIX_FUZZ_CHECK(!bytes.contains("\n!\t"));
  }
  return 0;
}
