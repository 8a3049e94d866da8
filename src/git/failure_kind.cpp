/*
 * Prints failure classes by using the variant's index as a position in a table of names, and nests
 * a push rejection's text inside that of the failure that carries it.
 */
#include "git/failure_kind.hpp"

#include <array>
#include <string_view>

#include "platform/quoted_text.hpp"

namespace ovix::git {

namespace {

// Entries must stand in the order of the variant's alternatives, since the index picks the name.
// The assertion below compares only the counts, so swapping two names would still compile.
constexpr std::array<std::string_view, 4> kRejectionNames = {"NonFastForward", "StaleLease", "RemoteRejected",
                                                             "Other"};
static_assert(kRejectionNames.size() == std::variant_size_v<PushRejection::Value>);

constexpr std::array<std::string_view, 10> kFailureNames = {
    "Cancelled",    "TimedOut",           "OutputLimit",
    "Command",      "InvalidData",        "StaleRequest",
    "CredentialsRequired", "SshHostVerificationRequired", "RejectedPush",
    "UncertainOutcome",
};
static_assert(kFailureNames.size() == std::variant_size_v<GitFailureKind::Value>);

}  // namespace

std::string PushRejection::debug_text() const {
  std::string out(kRejectionNames[value.index()]);
  // The text is Git's words: quoted, so that it cannot pass for more of the name or carry a
  // control character onto the screen.
  if (const auto* other = std::get_if<Other>(&value)) out += "(" + platform::quoted_text(other->text) + ")";
  return out;
}

// The pointer refers into this object, so it lasts no longer than the object or its current
// alternative.
const PushRejection* GitFailureKind::rejection() const {
  const auto* rejected = std::get_if<RejectedPush>(&value);
  return rejected ? &rejected->rejection : nullptr;
}

std::string GitFailureKind::debug_text() const {
  std::string out(kFailureNames[value.index()]);
  // A StaleLease rejection yields "RejectedPush(StaleLease)".
  if (const auto* rejected = rejection()) out += "(" + rejected->debug_text() + ")";
  return out;
}

}  // namespace ovix::git
