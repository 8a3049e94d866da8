/*
 * Joins a stash's fields with spaces and lower-cases the result once at the end.
 */
#include "git/remote/stash_search_text.hpp"

#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

std::string stash_search_text(const stash::StashEntry& entry) {
  std::string paths;
  for (const auto& path : entry.paths) {
    // Comparing addresses, not values, keeps the space before a path that equals the first.
    if (&path != &entry.paths.front()) paths += ' ';
    paths += platform::lossy_utf8(path.native());
  }
  const std::string text = entry.selector + ' ' + entry.key.id + ' ' + entry.date + ' ' + entry.subject + ' ' + paths;
  return unicode_lowercase(text);
}

}  // namespace ovix::git::remote
