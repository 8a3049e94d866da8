#pragma once

// The text a stash is found by in the Stashes list.

#include <string>

#include "git/stash/stash_entry.hpp"

namespace ovix::git::remote {

// The selector, object id, date, subject and changed paths (lossy text), each joined by one
// space in that order, lower-cased in full Unicode.
std::string stash_search_text(const stash::StashEntry& entry);

}  // namespace ovix::git::remote
