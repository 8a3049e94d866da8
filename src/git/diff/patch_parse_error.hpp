#pragma once

// Why Git's patch output was refused. The first error fails the whole parse; the texts are exact
// because users read them after "Git returned a malformed patch: ".

#include <cstdint>
#include <string_view>

namespace ovix::git::diff {

enum class PatchParseError : std::uint8_t {
  MissingPath,              // "diff header is missing a path"
  UnterminatedQuotedPath,   // "unterminated quoted path"
  InvalidQuotedPathEscape,  // "invalid quoted-path escape"
  MalformedHunkHeader,      // "malformed hunk header"
  HunkBeforeFileHeader,     // "patch hunk appeared before a file header"
};

std::string_view display(PatchParseError error);

}  // namespace ovix::git::diff
