#pragma once

// Stashes with the paths each one changed: the list, then the paths of every stash from one
// batched Git call whatever the number of stashes.

#include <expected>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/load_failure.hpp"
#include "git/stash/stash_entry.hpp"

namespace ovix::git::stash {

inline constexpr std::string_view kBatchDataBeforeId = "stash path batch contained data before an object ID";
inline constexpr std::string_view kBatchMissingSeparator = "stash path batch was missing its record separator";
inline constexpr std::string_view kBatchOmittedId = "stash path batch omitted a requested object ID";

// The batch's standard-output limit: many stashes with many untracked files add up.
inline constexpr std::size_t kBatchStdoutLimit = 32 * 1024 * 1024;

using PathsById = std::map<std::string, std::vector<std::filesystem::path>, std::less<>>;

// Reads the batch's standard output: for each revision a header field (0x1E and the id), an
// empty field, then its paths, the first of them behind a line feed.
std::expected<PathsById, GitReadError> parse_path_batch(std::string_view output,
                                                        const std::set<std::string, std::less<>>& requested);

std::expected<std::vector<StashEntry>, GitReadError> load_stashes(const std::filesystem::path& repository,
                                                                  const GitSettings& settings,
                                                                  const platform::CancelToken& cancel);

}  // namespace ovix::git::stash
