#pragma once

// The paths one commit changed: against its first parent for a merge, every file for a root
// commit, the new path only for a rename or copy.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/load_failure.hpp"

namespace ovix::git::history {

struct ChangedPaths {
  std::string commit;                         // the revision text the paths were asked for
  std::vector<std::filesystem::path> paths;  // repository-relative, in Git's order, not deduplicated

  friend bool operator==(const ChangedPaths&, const ChangedPaths&) = default;
};

// `revision` reaches Git only after --end-of-options.
std::expected<ChangedPaths, GitReadError> load_changed_paths(const std::filesystem::path& repository,
                                                             std::string_view revision, const GitSettings& settings,
                                                             const platform::CancelToken& cancel);

}  // namespace ovix::git::history
