/*
 * Folds bytes one at a time into a 64-bit state, so splitting the input over several add calls
 * gives the same digest.
 */
#include "digest.hpp"

#include <cstdio>

namespace ovix::probe {

void Digest::add(std::string_view bytes) {
  for (unsigned char c : bytes) {
    state_ ^= c;
    state_ *= 0x100000001b3ULL;
  }
}

void Digest::add_framed(std::string_view bytes) {
  char length[8];
  std::uint64_t n = bytes.size();
  for (char& b : length) {
    // Shifting puts the lowest byte first whatever the host's byte order: 258 becomes 2, 1, then
    // six zeros.
    b = static_cast<char>(n & 0xff);
    n >>= 8;
  }
  add(std::string_view(length, sizeof length));
  add(bytes);
}

std::string Digest::hex() const {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
  return text;
}

std::string digest_hex(std::string_view bytes) {
  Digest digest;
  digest.add(bytes);
  return digest.hex();
}

}  // namespace ovix::probe
