/*
 * Feeds values to the hasher in a fixed byte form, with integers and presence flags reduced to
 * plain byte writes, so the result does not depend on how a machine stores them.
 */
#include "git/diff/stable_hasher.hpp"

#include <array>
#include <cstddef>

namespace ovix::git::diff {

namespace {

template <std::size_t N>
void write_little_endian(SipHasher& sip, std::uint64_t value) {
  std::array<char, N> bytes{};
  // Shifts take the low byte first, whatever the byte order in memory: 0x1234 as two bytes is
  // 0x34, 0x12.
  for (std::size_t k = 0; k < N; ++k) bytes[k] = static_cast<char>((value >> (8 * k)) & 0xff);
  sip.write({bytes.data(), N});
}

}  // namespace

void StableHasher::write_u8(std::uint8_t value) { write_little_endian<1>(sip_, value); }
void StableHasher::write_u16(std::uint16_t value) { write_little_endian<2>(sip_, value); }
void StableHasher::write_u32(std::uint32_t value) { write_little_endian<4>(sip_, value); }
void StableHasher::write_u64(std::uint64_t value) { write_little_endian<8>(sip_, value); }

void StableHasher::write_bytes(std::string_view bytes) {
  sip_.write(bytes);
  write_u8(0xff);
}

void StableHasher::write_optional_bytes(const std::optional<std::string>& value) {
  // Lets an absent value differ from an empty one.
  write_bool(value.has_value());
  if (value) write_bytes(*value);
}

void StableHasher::write_optional_path(const std::optional<std::filesystem::path>& value) {
  write_bool(value.has_value());
  if (value) write_path(*value);
}

}  // namespace ovix::git::diff
