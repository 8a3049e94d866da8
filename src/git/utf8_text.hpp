#pragma once

// UTF-8 checks and conversions for Git's byte output.

#include <string>
#include <string_view>

namespace ovix::git {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` decoded as UTF-8 with each maximal invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// `text` (valid UTF-8) without leading and trailing Unicode white space.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace ovix::git
