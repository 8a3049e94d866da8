#pragma once

// The patch parser: Git's patch output, byte for byte, into the files, hunks and lines of an
// exact diff. One pass, line by line; every line is copied once into its record and once into
// the file header or hunk patch text, so a hunk can be handed back to Git exactly as received.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "git/diff/diff_request.hpp"
#include "git/diff/exact_diff.hpp"
#include "git/diff/patch_parse_error.hpp"
#include "git/diff/stable_hasher.hpp"

namespace ovix::git::diff {

// Files kept of one patch; later files are still parsed (an error in them fails the parse).
inline constexpr std::size_t kMaxPatchFiles = 128;

struct ParsedPatch {
  std::vector<DiffFile> files;  // at most kMaxPatchFiles, in patch order
  bool dropped = false;         // the patch held more files

  friend bool operator==(const ParsedPatch&, const ParsedPatch&) = default;
};

// `cut`: the output stopped at its byte limit, so a last piece without a line feed is a partial
// line and is dropped. The request goes into the ids and the hunks' whitespace flag.
std::expected<ParsedPatch, PatchParseError> parse_patch(std::string_view output, bool cut, const DiffRequest& request);

}  // namespace ovix::git::diff
