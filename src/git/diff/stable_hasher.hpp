#pragma once

// The hasher behind every id that must repeat: the same values give the same id in every run and
// on every machine, so a hunk chosen on screen is found again in a freshly acquired diff. It is
// SipHash-1-3 with both keys zero, fed only through the explicit writers below (never
// std::hash, addresses or anything else that varies between runs).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "git/diff/sip_hash.hpp"

namespace ovix::git::diff {

class StableHasher {
 public:
  StableHasher() : sip_(0, 0, 1, 3) {}

  // Unsigned integers as fixed-width little-endian bytes.
  void write_u8(std::uint8_t value);
  void write_u16(std::uint16_t value);
  void write_u32(std::uint32_t value);
  void write_u64(std::uint64_t value);
  void write_bool(bool value) { write_u8(value ? 1 : 0); }
  // A byte string as its bytes then 0xFF, so that ("ab", "c") and ("a", "bc") differ.
  void write_bytes(std::string_view bytes);
  void write_path(const std::filesystem::path& path) { write_bytes(path.native()); }
  // An optional as a presence byte (0 or 1), then the value when present.
  void write_optional_bytes(const std::optional<std::string>& value);
  void write_optional_path(const std::optional<std::filesystem::path>& value);

  // Bytes exactly as given, without the closing 0xFF: for formats defined outside this hasher.
  void write_raw(std::string_view bytes) { sip_.write(bytes); }

  std::uint64_t finish() const { return sip_.finish(); }

 private:
  SipHasher sip_;
};

}  // namespace ovix::git::diff
