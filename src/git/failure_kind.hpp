#pragma once

// Why a background Git job or a synchronisation failed, as the application sorts failures: what
// it shows, whether it refreshes, and which retry it offers all follow from the class.

#include <cstdint>
#include <string>
#include <variant>

namespace ovix::git {

// How the remote refused a push. Force-with-lease is offered only after NonFastForward.
struct PushRejection {
  struct NonFastForward {
    friend bool operator==(const NonFastForward&, const NonFastForward&) = default;
  };
  struct StaleLease {
    friend bool operator==(const StaleLease&, const StaleLease&) = default;
  };
  struct RemoteRejected {
    friend bool operator==(const RemoteRejected&, const RemoteRejected&) = default;
  };
  // No known phrase matched; the update's summary, already redacted.
  struct Other {
    std::string text;
    friend bool operator==(const Other&, const Other&) = default;
  };

  using Value = std::variant<NonFastForward, StaleLease, RemoteRejected, Other>;
  Value value;

  enum class Kind : std::uint8_t { NonFastForward, StaleLease, RemoteRejected, Other };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The variant's name; Other adds its text quoted in parentheses: Other("hook said no").
  std::string debug_text() const;

  friend bool operator==(const PushRejection&, const PushRejection&) = default;
};

struct GitFailureKind {
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  struct TimedOut {
    friend bool operator==(const TimedOut&, const TimedOut&) = default;
  };
  struct OutputLimit {
    friend bool operator==(const OutputLimit&, const OutputLimit&) = default;
  };
  struct Command {
    friend bool operator==(const Command&, const Command&) = default;
  };
  struct InvalidData {
    friend bool operator==(const InvalidData&, const InvalidData&) = default;
  };
  struct StaleRequest {
    friend bool operator==(const StaleRequest&, const StaleRequest&) = default;
  };
  struct CredentialsRequired {
    friend bool operator==(const CredentialsRequired&, const CredentialsRequired&) = default;
  };
  struct SshHostVerificationRequired {
    friend bool operator==(const SshHostVerificationRequired&, const SshHostVerificationRequired&) = default;
  };
  struct RejectedPush {
    PushRejection rejection;
    friend bool operator==(const RejectedPush&, const RejectedPush&) = default;
  };
  struct UncertainOutcome {
    friend bool operator==(const UncertainOutcome&, const UncertainOutcome&) = default;
  };

  using Value = std::variant<Cancelled, TimedOut, OutputLimit, Command, InvalidData, StaleRequest, CredentialsRequired,
                             SshHostVerificationRequired, RejectedPush, UncertainOutcome>;
  Value value;

  enum class Kind : std::uint8_t {
    Cancelled,
    TimedOut,
    OutputLimit,
    Command,
    InvalidData,
    StaleRequest,
    CredentialsRequired,
    SshHostVerificationRequired,
    RejectedPush,
    UncertainOutcome,
  };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The rejection of RejectedPush; nothing for every other class.
  const PushRejection* rejection() const;

  // The variant's name, as the failure panel prints it after "Failure: "; RejectedPush adds its
  // rejection in parentheses: RejectedPush(NonFastForward), RejectedPush(Other("...")).
  std::string debug_text() const;

  friend bool operator==(const GitFailureKind&, const GitFailureKind&) = default;
};

}  // namespace ovix::git
