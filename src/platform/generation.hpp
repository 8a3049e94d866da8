#pragma once

// The number of one request of a kind. Each kind of request (a repository load, a diff, a
// configuration read, ...) counts its own, and a result carries the generation of the request it
// answers; the receiver keeps the answer only if it is still the newest. The tag makes the
// generations of two kinds different types, so one can never be compared with or stored as the
// other.

#include <cassert>
#include <compare>
#include <cstdint>
#include <limits>

namespace ovix::platform {

template <typename Tag>
class Generation {
 public:
  constexpr Generation() = default;
  constexpr explicit Generation(std::uint64_t value) : value_(value) {}

  // The generation of the request after this one.
  constexpr Generation next() const {
    assert(value_ != std::numeric_limits<std::uint64_t>::max());  // 2^64 requests do not happen
    return Generation(value_ + 1);
  }

  constexpr std::uint64_t value() const { return value_; }

  friend constexpr bool operator==(Generation, Generation) = default;
  friend constexpr std::strong_ordering operator<=>(Generation, Generation) = default;

 private:
  std::uint64_t value_ = 0;
};

}  // namespace ovix::platform
