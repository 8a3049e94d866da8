#pragma once

// Readers of the single fields of a porcelain v2 status record, the worktree presence query and
// the merge of a repeated path. Each reader takes the field's bytes and returns its value or the
// error the whole parse then reports.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "git/status/status_entry.hpp"
#include "git/status/status_parse_error.hpp"

namespace ovix::git::status {

// The index and worktree codes of an XY field (`.` is no code). Exactly two bytes, else Malformed
// "XY"; each letter from the table, else UnsupportedChangeCode with it (X checked first).
using ChangeCodes = std::pair<std::optional<ChangeCode>, std::optional<ChangeCode>>;
std::expected<ChangeCodes, StatusParseError> parse_change_code(std::string_view field);

// A repository-relative path with the bytes Git printed, whatever their encoding (a name that is
// not UTF-8 is legal here and Git needs it back exactly); no root, no leading `.` component and no
// `..` component, else NonNormalPath (an empty path has no
// normal component either). Repeated separators and later `.` components are kept in the bytes
// and ignored by the path order.
// The path's block comes from `arena` when one is given.
std::expected<RepoPath, StatusParseError> parse_path(std::string_view field, PathArena* arena = nullptr);

// An octal mode that fits in 32 bits (digits 0-7, one optional leading '+'), else InvalidMode;
// zero is absent.
std::expected<std::optional<std::uint32_t>, StatusParseError> parse_mode(std::string_view field);

// An object id of exactly 40 or 64 hexadecimal digits (either case, kept as printed), else
// InvalidObjectId; all zeros is absent.
std::expected<std::optional<std::string>, StatusParseError> parse_object_id(std::string_view field);

// The submodule field: `N...` or `S` followed by `C`/`.`, `M`/`.`, `U`/`.`; else InvalidSubmodule.
struct SubmoduleFlags {
  bool commit_changed = false;
  bool tracked_changes = false;
  bool untracked_changes = false;

  friend bool operator==(const SubmoduleFlags&, const SubmoduleFlags&) = default;
};
std::expected<SubmoduleFlags, StatusParseError> parse_submodule(std::string_view field);

// Whether `root`/`path` exists, without following a final symbolic link: Present; Missing when
// the path or one of its folders is gone (a folder replaced by a file included); Unknown for any
// other failure. A dangling symbolic link is Present. `root_fd`, when not -1, is `root` opened as a
// folder: the path is then looked for from it, without walking the root's own folders again.
WorktreePresence worktree_presence(const std::filesystem::path& root, const RepoPath& path, int root_fd = -1);

// Folds a newly read entry into the one stored for the same path: codes and conflict take the new
// value when set; original path, index id, stages and modes when present; submodule flags are
// or-ed; presence always takes the new value.
void merge_entry(StatusEntry& stored, StatusEntry incoming);

}  // namespace ovix::git::status
