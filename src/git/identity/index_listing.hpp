#pragma once

// The index part of an identity: what `ls-files --stage -z` prints for a set of paths. Git matches
// every index entry against every path it is given, which grows with their product (seconds for
// thousands of paths in a large index), so many paths are served from one listing of the whole
// index, whose matching entries are selected here exactly as Git would select them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/cancel_token.hpp"
#include "git/command/git_process_error.hpp"
#include "git/command/git_settings.hpp"

namespace ovix::git::identity {

enum class IndexListing : std::uint8_t {
  PerPath = 0,     // Git is given the paths
  WholeIndex = 1,  // Git lists the index once (below the paths' common folder); the paths are selected here
};

// From this many paths on, the whole index is listed.
inline constexpr std::size_t kWholeIndexFromPaths = 512;

// The form used for `count` paths.
IndexListing index_listing_for(std::size_t count);

// The output of `--literal-pathspecs ls-files --stage -z -- PATHS` in `repository`, read in the
// given form with `settings` and `cancel`. `paths` are normalized (safe, sorted, without repeats).
// The whole-index form gives Git's own command whenever it cannot promise the same bytes: for a
// path Git would rewrite first (empty or `.` components, a trailing slash), a path below a
// submodule, a listing over the output limit, or a common folder Git refuses to list.
std::expected<std::string, GitProcessError> read_index_listing(const std::filesystem::path& repository,
                                                               std::span<const std::filesystem::path> paths,
                                                               IndexListing form, const GitSettings& settings,
                                                               const platform::CancelToken& cancel);

// The records of a whole-index listing that literal pathspecs `paths` select: a record whose path
// equals one of them or lies below one, in listing order, each with its NUL. Nothing when only Git
// can tell (see read_index_listing) or when the listing does not read as records. No paths select
// every record.
std::optional<std::string> select_index_records(std::string_view listing, std::span<const std::filesystem::path> paths);

}  // namespace ovix::git::identity
