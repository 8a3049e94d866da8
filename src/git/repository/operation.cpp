#include "git/repository/operation.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>

namespace ovix::git::repository {

namespace {

struct Marker {
  std::string_view name;
  std::string_view required_inside;  // a second entry that must exist too; empty when none
  OperationKind kind;
};

constexpr std::array<Marker, 6> kMarkers{{
    {"rebase-merge", "", OperationKind::Rebase},
    // rebase-apply also serves `git am`; only with `rebasing` inside is it a rebase.
    {"rebase-apply", "rebase-apply/rebasing", OperationKind::Rebase},
    {"CHERRY_PICK_HEAD", "", OperationKind::CherryPick},
    {"REVERT_HEAD", "", OperationKind::Revert},
    {"MERGE_HEAD", "", OperationKind::Merge},
    {"BISECT_START", "", OperationKind::Bisect},
}};

// Whether `git_dir`/`name` exists (following symbolic links; a file or a folder alike). Not found
// (ENOENT, or ENOTDIR when a folder on the way is a file) is absent; any other failure is returned.
std::expected<bool, platform::IoError> marker_exists(const std::filesystem::path& git_dir, std::string_view name) {
  std::string joined = git_dir.native();
  joined += '/';
  joined += name;
  struct stat info {};
  if (::stat(joined.c_str(), &info) == 0) return true;
  int code = errno;
  if (code == ENOENT || code == ENOTDIR) return false;
  return std::unexpected(platform::IoError::from_errno(code));
}

}  // namespace

std::expected<std::optional<OperationState>, RepositoryError> detect_operation(const std::filesystem::path& git_dir) {
  auto exists = [&](std::string_view name) -> std::expected<bool, RepositoryError> {
    auto found = marker_exists(git_dir, name);
    if (!found) return std::unexpected(metadata_error(git_dir, std::move(found.error())));
    return *found;
  };
  for (const Marker& marker : kMarkers) {
    auto found = exists(marker.name);
    if (!found) return std::unexpected(found.error());
    if (!*found) continue;
    if (!marker.required_inside.empty()) {
      auto inner = exists(marker.required_inside);
      if (!inner) return std::unexpected(inner.error());
      if (!*inner) continue;
    }
    return std::optional<OperationState>{OperationState{marker.kind, default_actions(marker.kind)}};
  }
  return std::optional<OperationState>{};
}

}  // namespace ovix::git::repository
