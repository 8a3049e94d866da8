#pragma once

// Local branches with their upstream tracking, and tags with their targets, from one Git call.
// Ref names (and the upstream's short name) keep the bytes Git printed: Git allows names that are
// not UTF-8. They go back to Git unchanged and are shown through git::shown_ref_name (git/ref_name.hpp).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/load_failure.hpp"

namespace ovix::git {

struct BranchRef {
  std::string full_name;                // refs/heads/...
  std::string name;                     // without refs/heads/ (may be empty)
  std::string id;                       // object id the branch points at
  std::optional<std::string> upstream;  // Git's short form; absent when Git printed none
  std::uint32_t ahead = 0;              // 0 when Git printed no count (also for a gone upstream)
  std::uint32_t behind = 0;
  bool is_head = false;  // the checked-out branch

  friend bool operator==(const BranchRef&, const BranchRef&) = default;
};

struct TagRef {
  std::string full_name;  // refs/tags/...
  std::string name;       // without refs/tags/
  std::string id;         // the tag object of an annotated tag, else the tagged object
  std::string target;     // the peeled object of an annotated tag, else a copy of `id`

  friend bool operator==(const TagRef&, const TagRef&) = default;
};

struct RefLists {
  std::vector<BranchRef> branches;  // in Git's order (by full ref name)
  std::vector<TagRef> tags;

  friend bool operator==(const RefLists&, const RefLists&) = default;
};

inline constexpr std::string_view kAheadNotNumeric = "ahead count was not numeric";
inline constexpr std::string_view kBehindNotNumeric = "behind count was not numeric";

struct TrackingCounts {
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;

  friend bool operator==(const TrackingCounts&, const TrackingCounts&) = default;
};

// A count of Git's tracking text: an optional "+", then only ASCII digits, at most 4294967295.
std::optional<std::uint32_t> parse_track_count(std::string_view text);

// Git's tracking text of a branch ("[ahead 1, behind 2]", "[gone]", empty); `text` is valid UTF-8.
std::expected<TrackingCounts, GitReadError> parse_tracking(std::string_view text);

// Reads the standard output of the for-each-ref command of `load_refs`.
std::expected<RefLists, GitReadError> parse_refs(std::string_view output);

// Local branches and tags of `repository`, in ref name order.
std::expected<RefLists, GitReadError> load_refs(const std::filesystem::path& repository, const GitSettings& settings,
                                                const platform::CancelToken& cancel);

}  // namespace ovix::git
