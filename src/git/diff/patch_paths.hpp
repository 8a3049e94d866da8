#pragma once

// The paths of a patch: file headers, "---"/"+++" lines, rename and copy lines. Git C-quotes a
// path that holds unusual bytes ("a/\303\251"); an unquoted path is the bytes as they are. A path
// keeps its bytes whatever their encoding: a name that is not UTF-8 is legal on Linux, and a
// command about that file needs it back exactly.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "git/diff/patch_parse_error.hpp"

namespace ovix::git::diff {

// The next path token of `text` from `pos`, after any spaces: a C-quoted token (decoded, `pos`
// moved past its closing quote) or the bytes up to the next space. MissingPath at the end of the
// text; UnterminatedQuotedPath or InvalidQuotedPathEscape for a bad quoted token.
std::expected<std::string, PatchParseError> next_path_token(std::string_view text, std::size_t& pos);

// The C-quoted token when `rest` begins with a double quote (anything after it ignored), else
// `rest` unchanged.
std::expected<std::string, PatchParseError> quoted_or_whole(std::string_view rest);

using PathPair = std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>>;

// The old and new path of a "diff --git " line from the rest after that prefix. An unquoted rest
// of the form "a/X b/X" gives X twice, whatever spaces X holds (Git's own reading, and the only
// one for a file without "---"/"+++" lines: a mode change, a binary or an empty new file);
// otherwise two tokens, with anything after the second ignored.
std::expected<PathPair, PatchParseError> git_header_paths(std::string_view rest);

// The path of a "--- " or "+++ " line: none for "/dev/null", else the C-quoted token or the rest
// up to a tab (Git ends an unquoted name holding a space with a tab), without `prefix`. An empty
// rest is the empty path.
std::expected<std::optional<std::filesystem::path>, PatchParseError> marker_path(std::string_view rest,
                                                                                 std::string_view prefix);

// The path of a rename or copy line: the C-quoted token or the whole rest, no prefix removed.
std::expected<std::filesystem::path, PatchParseError> extended_header_path(std::string_view rest);

// The bytes as a path, unchanged.
std::filesystem::path path_from_bytes(std::string_view bytes);

}  // namespace ovix::git::diff
