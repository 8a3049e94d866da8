/*
 * Hashes a byte stream in 8-byte blocks. write feeds complete blocks to compress and keeps the
 * remainder in tail_, so how the bytes are split over calls does not change the result; finish
 * adds the remainder and the length on a copy.
 */
#include "git/diff/sip_hash.hpp"

#include <bit>

namespace ovix::git::diff {

namespace {

// Holds references, so that round works directly on the hasher's own four words.
struct State {
  std::uint64_t& v0;
  std::uint64_t& v1;
  std::uint64_t& v2;
  std::uint64_t& v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

}  // namespace

SipHasher::SipHasher(std::uint64_t key0, std::uint64_t key1, int compression_rounds, int finalization_rounds)
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL),
      compression_rounds_(compression_rounds),
      finalization_rounds_(finalization_rounds) {}

void SipHasher::compress(std::uint64_t block) {
  v3_ ^= block;
  State state{v0_, v1_, v2_, v3_};
  for (int i = 0; i < compression_rounds_; ++i) state.round();
  v0_ ^= block;
}

void SipHasher::write(std::string_view bytes) {
  std::size_t pos = 0;
  // Taken before length_ grows: after 10 bytes, 2 wait in tail_ and the next goes in at bit 16.
  unsigned filled = static_cast<unsigned>(length_ % 8);
  length_ += bytes.size();
  // Complete a block begun by an earlier write.
  while (filled != 0 && pos < bytes.size()) {
    tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos++])) << (8 * filled);
    if (++filled == 8) {
      compress(tail_);
      tail_ = 0;
      filled = 0;
    }
  }
  for (; pos + 8 <= bytes.size(); pos += 8) {
    std::uint64_t block = 0;
    for (unsigned k = 0; k < 8; ++k) {
      block |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + k])) << (8 * k);
    }
    compress(block);
  }
  // If bytes remain here, tail_ is 0, as the first loop ended on a block boundary.
  for (unsigned k = 0; pos < bytes.size(); ++pos, ++k) {
    tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos])) << (8 * k);
  }
}

std::uint64_t SipHasher::finish() const {
  SipHasher copy = *this;
  // At most 7 bytes are waiting, so the top byte is free for the length modulo 256: 300 gives 44.
  const std::uint64_t last = copy.tail_ | (copy.length_ << 56);
  copy.compress(last);
  copy.v2_ ^= 0xff;
  State state{copy.v0_, copy.v1_, copy.v2_, copy.v3_};
  for (int i = 0; i < finalization_rounds_; ++i) state.round();
  return copy.v0_ ^ copy.v1_ ^ copy.v2_ ^ copy.v3_;
}

}  // namespace ovix::git::diff
