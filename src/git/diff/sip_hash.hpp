#pragma once

// SipHash over a stream of bytes. The round counts are parameters so that the published
// SipHash-2-4 test vectors check the same code that computes our SipHash-1-3 ids.

#include <cstdint>
#include <string_view>

namespace ovix::git::diff {

class SipHasher {
 public:
  // `compression_rounds` per 8-byte block, `finalization_rounds` at the end (2 and 4 for
  // SipHash-2-4, 1 and 3 for SipHash-1-3).
  SipHasher(std::uint64_t key0, std::uint64_t key1, int compression_rounds, int finalization_rounds);

  void write(std::string_view bytes);
  // The hash of everything written so far; the hasher may go on taking bytes afterwards.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;  // the bytes of an unfinished block, little-endian
  std::uint64_t length_ = 0;
  int compression_rounds_;
  int finalization_rounds_;
};

}  // namespace ovix::git::diff
