#pragma once

// Text operations on Git's output once it is known to be UTF-8.

#include <string_view>

namespace ovix::git {

// `text` (valid UTF-8) without leading and trailing Unicode white space.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace ovix::git
