// The id hasher: the SipHash core against published and independently computed values, writes
// split anywhere, and the request encoding that makes every field count.
#include <gtest/gtest.h>

#include <string>

#include "git/diff/diff_request.hpp"
#include "git/diff/sip_hash.hpp"
#include "git/diff/stable_hasher.hpp"

namespace ovix::git::diff {
namespace {

// Byte i has the value i, so up to length 256 no two bytes are equal and a lost or swapped byte
// shows in the hash.
std::string counting_bytes(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(SipHash, PublishedSipHash24Vectors) {
  // Key 00 01 .. 0f, message 00 01 .. (n-1): the reference implementation's vectors.
  const std::uint64_t key0 = 0x0706050403020100ULL;
  // SipHash reads its 16 key bytes as two little-endian words, so byte 08 is the lowest of this
  // one and 0f the highest.
  const std::uint64_t key1 = 0x0f0e0d0c0b0a0908ULL;
  // SipHash works on words of 8 bytes. Lengths 0 to 7 leave a tail of each possible size, 8 is one
  // full word with no tail, and 15 is one word with the longest tail.
  const std::pair<std::size_t, std::uint64_t> vectors[] = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {2, 0x0d6c8009d9a94f5aULL},
      {3, 0x85676696d7fb7e2dULL}, {4, 0xcf2794e0277187b7ULL}, {5, 0x18765564cd99a68dULL},
      {6, 0xcbc9466e58fee3ceULL}, {7, 0xab0200f58b01d137ULL}, {8, 0x93f5f5799a932462ULL},
      {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& [length, expected] : vectors) {
    // The last two arguments are the rounds per word and the rounds at the end, here 2 and 4. A
    // hasher gathers what is written to it, so each vector needs a new one.
    SipHasher sip(key0, key1, 2, 4);
    sip.write(counting_bytes(length));
    EXPECT_EQ(sip.finish(), expected) << "length " << length;
  }
}

TEST(SipHash, SipHash13WithZeroKeys) {
  // Computed independently (CPython's bytes hash is SipHash-1-3; with hash randomisation off its
  // keys are zero).
  const std::pair<std::string, std::uint64_t> vectors[] = {
      {"a", 0x407448d2b89b1813ULL},
      {"abc", 0xc03bc3a0042630f2ULL},
      {counting_bytes(8), 0xead411e67ebe2eeaULL},
      {counting_bytes(15), 0xf30eb725bb91c9eaULL},
      {counting_bytes(64), 0x75e05fd5bbc870c6ULL},
      {"diff --git a/x b/x\n", 0x491d6088c2542e83ULL},
  };
  for (const auto& [bytes, expected] : vectors) {
    StableHasher hasher;
    // write_raw adds no length or end mark. With any framing the result could not be compared with
    // a plain SipHash of the same bytes.
    hasher.write_raw(bytes);
    EXPECT_EQ(hasher.finish(), expected) << bytes.size() << " bytes";
  }
}

TEST(SipHash, WritesSplitAnywhereGiveTheSameHash) {
  const std::string bytes = counting_bytes(64);
  SipHasher whole(1, 2, 1, 3);
  whole.write(bytes);
  // The cuts fall before, on and after the word boundary at 8. With 7 and then 3 bytes, the second
  // write must complete the waiting word with one byte and keep two for later. A size of 0 tests
  // an empty write. The largest first two parts take 23 + 13 = 36 of the 64 bytes, so the third
  // write is never empty.
  for (std::size_t first : {0, 1, 7, 8, 9, 23}) {
    for (std::size_t second : {0, 3, 8, 13}) {
      SipHasher split(1, 2, 1, 3);
      split.write(std::string_view(bytes).substr(0, first));
      split.write(std::string_view(bytes).substr(first, second));
      split.write(std::string_view(bytes).substr(first + second));
      EXPECT_EQ(split.finish(), whole.finish()) << first << "+" << second;
    }
  }
  // Five bytes are still waiting as a partial word when finish is called. If finish mixed its
  // padding or final rounds into the stream itself, the later bytes would lead to another hash.
  SipHasher going_on(1, 2, 1, 3);
  going_on.write(std::string_view(bytes).substr(0, 5));
  (void)going_on.finish();
  going_on.write(std::string_view(bytes).substr(5));
  EXPECT_EQ(going_on.finish(), whole.finish()) << "finish leaves the stream as it was";
}

TEST(StableHasher, WritersFrameTheirValues) {
  auto hash = [](auto&& write) {
    StableHasher hasher;
    write(hasher);
    return hasher.finish();
  };
  // Without an end mark both sides would write the same three letters. With 0xff after each value
  // they are "ab", ff, "c", ff against "a", ff, "bc", ff.
  EXPECT_NE(hash([](StableHasher& h) { h.write_bytes("ab"), h.write_bytes("c"); }),
            hash([](StableHasher& h) { h.write_bytes("a"), h.write_bytes("bc"); }));
  // A missing value and an empty one must differ. A present value starts with the byte 01, as the
  // path check at the end of this test shows.
  EXPECT_NE(hash([](StableHasher& h) { h.write_optional_bytes(std::nullopt); }),
            hash([](StableHasher& h) { h.write_optional_bytes(std::string()); }));
  // Fixed widths, little-endian: a u16 of 1 is the bytes 01 00.
  EXPECT_EQ(hash([](StableHasher& h) { h.write_u16(1); }),
            hash([](StableHasher& h) { h.write_raw(std::string("\x01\x00", 2)); }));
  // The low byte goes first: 0x0102 is written as 02 01 and then six zero bytes. The explicit
  // length 8 keeps the string from ending at its first zero.
  EXPECT_EQ(hash([](StableHasher& h) { h.write_u64(0x0102); }),
            hash([](StableHasher& h) { h.write_raw(std::string("\x02\x01\0\0\0\0\0\0", 8)); }));
  EXPECT_EQ(hash([](StableHasher& h) { h.write_bytes("x"); }),
            hash([](StableHasher& h) { h.write_raw("x\xff"); }));
  EXPECT_EQ(hash([](StableHasher& h) { h.write_optional_path(std::filesystem::path("x")); }),
            hash([](StableHasher& h) { h.write_raw("\x01x\xff"); }));
}

// Hashes one request with a fresh hasher, so results depend on nothing hashed before.
std::uint64_t request_hash(const DiffRequest& request) {
  StableHasher hasher;
  hash_into(hasher, request);
  return hasher.finish();
}

TEST(StableHasher, RequestEncodingIsWrittenOut) {
  // Path count, paths, variant byte, context lines, whitespace flag: exactly these bytes.
  StableHasher expected;
  // The number of paths, 2, as a 64-bit little-endian value.
  expected.write_raw(std::string("\x02\0\0\0\0\0\0\0", 8));
  // The literal is cut after \xff because a hex escape takes as many hex digits as follow, and the
  // 'b' of the next path would be read as one.
  expected.write_raw("a\xff" "b/c\xff");
  expected.write_raw(std::string("\x01", 1));  // Index
  expected.write_raw(std::string("\x03\x00\x01", 3));
  EXPECT_EQ(request_hash({{"a", "b/c"}, {DiffTarget::Index{}}, 3, true}), expected.finish());

  StableHasher stash;
  // An empty path list still writes its count, eight zero bytes, and then no path.
  stash.write_raw(std::string("\0\0\0\0\0\0\0\0", 8));
  // The variant byte of a stash is 4. After it come the five texts of the key in field order, each
  // closed by 0xff; the ordinal follows as 8 bytes, and then the optional base with its 01.
  stash.write_raw("\x04" "r\xff" "i\xff" "p\xff" "d\xff" "s\xff");
  stash.write_raw(std::string("\x02\0\0\0\0\0\0\0", 8));
  stash.write_raw("\x01" "base\xff");
  // Three context lines as a 16-bit value, 03 00, and then 00 because whitespace is not ignored.
  stash.write_raw(std::string("\x03\x00\x00", 3));
  EXPECT_EQ(request_hash({{}, {DiffTarget::Stash{{"r", "i", "p", "d", "s", 2}, "base"}}, 3, false}), stash.finish());
}

// Each row changes one part of the base request. If hash_into left that part out, the row would
// hash like the base and its label would be printed.
TEST(StableHasher, EveryRequestFieldChangesTheHash) {
  const DiffRequest base{{"src/a.rs"}, {DiffTarget::Stash{{"r", "i", "p", "d", "s", 0}, "b"}}, 3, false};
  // The change is made to a copy, so the rows do not build on one another.
  auto with = [&base](auto change) {
    DiffRequest copy = base;
    change(copy);
    return copy;
  };
  // std::get throws unless the target is a stash, so this is used only on copies that keep the
  // target of the base.
  auto key = [](DiffRequest& r) -> stash::StashKey& { return std::get<DiffTarget::Stash>(r.target.value).key; };
  const std::pair<const char*, DiffRequest> changed[] = {
      {"no paths", with([](DiffRequest& r) { r.paths.clear(); })},
      {"another path", with([](DiffRequest& r) { r.paths = {"src/a.r"}; })},
      {"a path split in two", with([](DiffRequest& r) { r.paths = {"src/a", ".rs"}; })},
      {"revision", with([&](DiffRequest& r) { key(r).revision = "x"; })},
      {"id", with([&](DiffRequest& r) { key(r).id = "x"; })},
      {"parents", with([&](DiffRequest& r) { key(r).parents = "x"; })},
      {"date", with([&](DiffRequest& r) { key(r).date = "x"; })},
      {"subject", with([&](DiffRequest& r) { key(r).subject = "x"; })},
      {"ordinal", with([&](DiffRequest& r) { key(r).ordinal = 1; })},
      {"no base", with([](DiffRequest& r) { std::get<DiffTarget::Stash>(r.target.value).base.reset(); })},
      {"context", with([](DiffRequest& r) { r.context_lines = 4; })},
      {"whitespace", with([](DiffRequest& r) { r.ignore_whitespace = true; })},
      {"worktree", with([](DiffRequest& r) { r.target = {DiffTarget::Worktree{}}; })},
      {"commit", with([](DiffRequest& r) { r.target = {DiffTarget::Commit{"r"}}; })},
      {"range", with([](DiffRequest& r) { r.target = {DiffTarget::Range{"r", ""}}; })},
  };
  for (const auto& [what, request] : changed) EXPECT_NE(request_hash(request), request_hash(base)) << what;
  // The two names of a range are kept apart too: "ab" and "c" must not hash like "a" and "bc".
  EXPECT_NE(request_hash({{}, {DiffTarget::Range{"ab", "c"}}, 3, false}),
            request_hash({{}, {DiffTarget::Range{"a", "bc"}}, 3, false}));
  // An unchanged copy must hash the same; otherwise the inequalities above could hold for a hash
  // that simply differs each time.
  EXPECT_EQ(request_hash(base), request_hash(with([](DiffRequest&) {})));
}

}  // namespace
}  // namespace ovix::git::diff
