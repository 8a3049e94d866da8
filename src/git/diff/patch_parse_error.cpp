/*
 * Gives each parse error its message, using the enumerator's number as the index into kTexts.
 */
#include "git/diff/patch_parse_error.hpp"

#include <array>
#include <cstddef>

namespace ovix::git::diff {

namespace {

constexpr std::array<std::string_view, 5> kTexts{
    "diff header is missing a path",
    "unterminated quoted path",
    "invalid quoted-path escape",
    "malformed hunk header",
    "patch hunk appeared before a file header",
};
// Ties the table's size to the last enumerator; the order of the texts is not checked.
static_assert(kTexts.size() == static_cast<std::size_t>(PatchParseError::HunkBeforeFileHeader) + 1);

}  // namespace

std::string_view display(PatchParseError error) { return kTexts[static_cast<std::size_t>(error)]; }

}  // namespace ovix::git::diff
