#pragma once

// Screen arithmetic on unsigned 16-bit cells. A plain uint16_t sum wraps around, which turns an
// off-screen coordinate into a small one; every sum and difference of cells goes through these.

#include <cstdint>
#include <limits>

namespace ovix::tui {

inline constexpr uint16_t kMaxCell = std::numeric_limits<uint16_t>::max();

// `v` clamped to 0..65535.
constexpr uint16_t clamp_u16(uint64_t v) { return v > kMaxCell ? kMaxCell : static_cast<uint16_t>(v); }

// a + b, at most 65535.
constexpr uint16_t sat_add(uint16_t a, uint16_t b) { return clamp_u16(uint32_t{a} + uint32_t{b}); }

// a - b, at least 0.
constexpr uint16_t sat_sub(uint16_t a, uint16_t b) { return a > b ? static_cast<uint16_t>(a - b) : uint16_t{0}; }

static_assert(sat_add(65000, 1000) == 65535);
static_assert(sat_sub(3, 5) == 0);

}  // namespace ovix::tui
