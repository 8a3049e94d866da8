#pragma once

// A short, stable digest for probe output (64-bit FNV-1a, 16 lower-case hex digits): enough to
// tell contents apart by eye, not a cryptographic hash.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovix::probe {

class Digest {
 public:
  void add(std::string_view bytes);
  // The length as 8 bytes, then the bytes: concatenations cannot collide by shifting a boundary.
  void add_framed(std::string_view bytes);
  std::string hex() const;

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

std::string digest_hex(std::string_view bytes);

}  // namespace ovix::probe
