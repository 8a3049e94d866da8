#pragma once

// Why the remote listing or the upstream resolution failed. Display texts are exact.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "git/command/git_process_error.hpp"
#include "git/load_failure.hpp"

namespace ovix::git::remote {

// The bounds of one listing.
inline constexpr std::size_t kMaxRemotes = 64;
inline constexpr std::size_t kMaxUrlsPerKind = 16;
inline constexpr std::size_t kMaxFetchRefspecs = 64;
inline constexpr std::size_t kMaxTrackingRefs = 4096;

enum class UrlKind : std::uint8_t { Fetch, Push };

struct RemoteConfigError {
  // A Git run failed: the run's own text, nothing added.
  struct Git {
    GitProcessError error;
    friend bool operator==(const Git&, const Git&) = default;
  };
  // "Git returned malformed remote configuration: {}" with a fixed detail text.
  struct Malformed {
    std::string_view detail;
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };
  // "repository has more than 64 remotes".
  struct TooManyRemotes {
    friend bool operator==(const TooManyRemotes&, const TooManyRemotes&) = default;
  };
  // "repository has more than 4096 local remote-tracking branches".
  struct TooManyTrackingRefs {
    friend bool operator==(const TooManyTrackingRefs&, const TooManyTrackingRefs&) = default;
  };
  // "remote '{}' has more than 16 configured {} URLs" with the name and "fetch" or "push".
  struct TooManyUrls {
    UrlKind kind = UrlKind::Fetch;
    std::string remote;
    friend bool operator==(const TooManyUrls&, const TooManyUrls&) = default;
  };
  // "remote '{}' has more than 64 configured fetch refspecs".
  struct TooManyFetchRefspecs {
    std::string remote;
    friend bool operator==(const TooManyFetchRefspecs&, const TooManyFetchRefspecs&) = default;
  };

  using Value = std::variant<Git, Malformed, TooManyRemotes, TooManyTrackingRefs, TooManyUrls, TooManyFetchRefspecs>;
  Value value;

  enum class Kind : std::uint8_t { Git, Malformed, TooManyRemotes, TooManyTrackingRefs, TooManyUrls, TooManyFetchRefspecs };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read.
  std::string display() const;

  friend bool operator==(const RemoteConfigError&, const RemoteConfigError&) = default;
};

// The error as the application receives a failed remotes load: its text, with the Git variant's
// text (which may quote Git's standard error, URLs included) passed through redact_credentials;
// InvalidData for every variant but Git, which takes the class of its process error.
LoadFailure remotes_failure(const RemoteConfigError& error);

}  // namespace ovix::git::remote
