#pragma once

// What every fuzz target shares: the libFuzzer entry point's declaration, a check that stops the
// run with a message when a parser breaks its own promise, and a small reader of the input's
// first bytes for targets that need a number besides the bytes to parse.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Aborts (which libFuzzer and the replay driver both report as a failure) when `condition` is
// false. Kept on in every build type: the checks are the point of the targets.
#define OVIX_FUZZ_CHECK(condition)                                                           \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

namespace ovix::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Takes the first byte of `input` (0 when it is empty) and removes it.
inline std::uint8_t take_byte(std::string_view& input) {
  if (input.empty()) return 0;
  const auto byte = static_cast<std::uint8_t>(input.front());
  input.remove_prefix(1);
  return byte;
}

}  // namespace ovix::fuzz
