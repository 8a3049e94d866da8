#pragma once

// UTF-8 decoding and encoding for texts read from files, Git and the environment.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ovix::platform {

// Decodes the code point starting at `pos` and moves `pos` past it. An ill-formed sequence gives
// nothing and moves `pos` past its maximal valid prefix (at least one byte), so a caller that
// substitutes one U+FFFD per failure follows the usual replacement practice.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

}  // namespace ovix::platform
