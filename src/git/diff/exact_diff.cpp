/*
 * Maps a file status to its display word through a table indexed by the enumerator's value.
 */
#include "git/diff/exact_diff.hpp"

#include <array>
#include <cstddef>

namespace ovix::git::diff {

namespace {

constexpr std::array<std::string_view, 8> kStatusWords{
    "modified", "added", "deleted", "renamed", "copied", "mode changed", "binary", "submodule",
};
// Checks the count only, and only while Submodule is the last enumerator; the words must be kept
// in enumerator order by hand.
static_assert(kStatusWords.size() == static_cast<std::size_t>(FileStatus::Submodule) + 1);

}  // namespace

std::string_view status_word(FileStatus status) { return kStatusWords[static_cast<std::size_t>(status)]; }

}  // namespace ovix::git::diff
