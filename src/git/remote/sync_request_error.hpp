#pragma once

// Why a synchronisation request could not be built, or its command line could not be formed. The
// display texts are shown on the status line.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ovix::git::remote {

// The request field a name or ref check refused, named by its label.
enum class SyncField : std::uint8_t { Remote, RemoteDestinationRef, UpstreamRemote, UpstreamMergeRef };

struct SyncRequestError {
  // "{} is empty or contains a NUL byte" with the field's label.
  struct InvalidName {
    SyncField field = SyncField::Remote;
    friend bool operator==(const InvalidName&, const InvalidName&) = default;
  };
  // "{} is not a full Git ref" with the field's label.
  struct InvalidRef {
    SyncField field = SyncField::RemoteDestinationRef;
    friend bool operator==(const InvalidRef&, const InvalidRef&) = default;
  };
  struct DetachedHead {
    friend bool operator==(const DetachedHead&, const DetachedHead&) = default;
  };
  struct MissingRef {
    friend bool operator==(const MissingRef&, const MissingRef&) = default;
  };
  struct MissingExpectedOid {
    friend bool operator==(const MissingExpectedOid&, const MissingExpectedOid&) = default;
  };
  struct ForceWithLeaseUnavailable {
    friend bool operator==(const ForceWithLeaseUnavailable&, const ForceWithLeaseUnavailable&) = default;
  };
  struct ExpectedOidNotHexadecimal {
    friend bool operator==(const ExpectedOidNotHexadecimal&, const ExpectedOidNotHexadecimal&) = default;
  };

  using Value = std::variant<InvalidName, InvalidRef, DetachedHead, MissingRef, MissingExpectedOid,
                             ForceWithLeaseUnavailable, ExpectedOidNotHexadecimal>;
  Value value;

  enum class Kind : std::uint8_t {
    InvalidName,
    InvalidRef,
    DetachedHead,
    MissingRef,
    MissingExpectedOid,
    ForceWithLeaseUnavailable,
    ExpectedOidNotHexadecimal,
  };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read.
  std::string display() const;

  friend bool operator==(const SyncRequestError&, const SyncRequestError&) = default;
};

}  // namespace ovix::git::remote
