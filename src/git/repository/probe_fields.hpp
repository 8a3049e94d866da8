#pragma once

// Readers of the short line outputs of the discovery commands. Each returns its value or the
// Malformed error the load reports.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/git_output.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/repository_error.hpp"

namespace ovix::git::repository {

// The lines of a command's standard output (split at line feeds, one trailing carriage return
// removed, empty lines dropped), each required to be UTF-8, else "metadata is not UTF-8".
std::expected<std::vector<std::string_view>, RepositoryError> probe_lines(std::string_view bytes);

// Exactly "true" or "false", else "repository-kind probe returned a non-boolean field".
std::expected<bool, RepositoryError> parse_bool(std::string_view line);

// A path with the line's bytes, whatever their encoding (a folder name that is not UTF-8 is legal
// here).
std::filesystem::path path_from_git(std::string_view line);

enum class RepositoryKind : std::uint8_t { NotRepository, Bare, WorkTree };

// Where a repository is, as one discovery command tells it.
struct Location {
  RepositoryKind kind = RepositoryKind::NotRepository;
  std::filesystem::path git_dir;                       // empty for NotRepository
  std::optional<std::filesystem::path> worktree_root;  // WorkTree only
};

// The location from the output of `rev-parse --is-inside-work-tree --is-bare-repository
// --path-format=absolute --absolute-git-dir --show-toplevel` (accepted exit codes 0 and 128). Git
// prints the answers in that order and stops at the first it cannot give, so outside a working
// tree it ends with exit 128 after the git directory. Exit 128 before the two kind lines is
// NotRepository when standard error contains "not a git repository", else the unsuccessful-exit
// error. The kind lines must be booleans; bare wins and needs the git directory line; both false
// (inside a git directory) is NotRepository; a working tree needs exit 0 and both paths. A path is
// every byte before its own line feed, so a folder name may end in a carriage return. When a path
// holds a line feed, the lines of a working tree do not say which is which: that is the error
// kLineBreakInPath, and `git_dir_alone`, the output of `rev-parse --absolute-git-dir` run in the
// same folder, then says where the git directory ends (kLineBreakPathsDisagree when it is not
// where the probe's answer begins).
std::expected<Location, RepositoryError> location_from_probe(const GitOutput& probe,
                                                             std::optional<std::string_view> git_dir_alone = {});

// HEAD from the outputs of `symbolic-ref --quiet --short HEAD` and `rev-parse --verify HEAD`:
// neither succeeded: "HEAD is neither symbolic nor a commit"; only the commit: Detached; the
// symbolic one (exactly one line, else "branch name"; its bytes kept, UTF-8 or not): Unborn without
// a commit, else Branch.
std::expected<HeadState, RepositoryError> head_from_outputs(const GitOutput& symbolic, const GitOutput& commit);

}  // namespace ovix::git::repository
