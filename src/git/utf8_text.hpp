#pragma once

// Text operations on Git's output once it is known to be UTF-8.

#include <string>
#include <string_view>

namespace ovix::git {

// Whether the code point is Unicode white space (the White_Space property).
bool is_unicode_whitespace(char32_t c);

// `text` (valid UTF-8) without leading and trailing Unicode white space.
std::string_view trim_unicode_whitespace(std::string_view text);

// A copy of `text` with ASCII letters lower-cased and every other byte unchanged, for matching
// Git's English phrases whatever their case.
std::string ascii_lowercase(std::string_view text);

// Full Unicode lower-casing, independent of the process locale (no language tailoring), so the
// same query finds the same entries everywhere. Text that is not valid UTF-8 is folded in ASCII
// only.
std::string unicode_lowercase(std::string_view text);

}  // namespace ovix::git
