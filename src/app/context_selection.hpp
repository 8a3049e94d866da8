#pragma once

// The identity of one row of the Context pane: what the Context selection, its search matches and
// the rows of the current tab are compared by.

#include <compare>
#include <set>
#include <string>
#include <tuple>
#include <variant>

#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

// Stashes in a fixed order by their whole key, for ordered sets of keys.
struct StashKeyLess {
  bool operator()(const git::stash::StashKey& a, const git::stash::StashKey& b) const {
    return std::tie(a.revision, a.id, a.parents, a.date, a.subject, a.ordinal) <
           std::tie(b.revision, b.id, b.parents, b.date, b.subject, b.ordinal);
  }
};
using StashKeySet = std::set<git::stash::StashKey, StashKeyLess>;

struct ContextSelection {
  struct Branch {
    std::string name;
    friend bool operator==(const Branch&, const Branch&) = default;
  };
  struct Tag {
    std::string name;
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct Remote {
    std::string name;
    friend bool operator==(const Remote&, const Remote&) = default;
  };
  struct Stash {
    git::stash::StashKey key;
    friend bool operator==(const Stash&, const Stash&) = default;
  };
  // A folder or file row of an expanded stash.
  struct StashFile {
    model::path_tree::TreeRow row;
    git::stash::StashKey key;
    friend bool operator==(const StashFile&, const StashFile&) = default;
  };

  std::variant<Branch, Tag, Remote, Stash, StashFile> value;

  friend bool operator==(const ContextSelection&, const ContextSelection&) = default;
};

}  // namespace ovix::app
