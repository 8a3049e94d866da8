/*
 * Picks between a name's own bytes and an escaped form, so that different names stay
 * distinguishable.
 */
#include "git/ref_name.hpp"

#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git {

std::string shown_ref_name(std::string_view bytes) {
  if (platform::is_valid_utf8(bytes) && !bytes.contains('\\')) return std::string(bytes);
  return platform::escaped_text(bytes);
}

}  // namespace ovix::git
