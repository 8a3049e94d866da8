#include "git/repository/probe_fields.hpp"

#include <algorithm>
#include <span>

#include "git/record_fields.hpp"
#include "git/records.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::repository {

std::expected<std::vector<std::string_view>, RepositoryError> probe_lines(std::string_view bytes) {
  auto lines = split_record_lines(bytes);
  for (std::string_view line : lines) {
    if (!platform::is_valid_utf8(line)) return std::unexpected(RepositoryError::malformed(kMetadataNotUtf8));
  }
  return lines;
}

std::expected<bool, RepositoryError> parse_bool(std::string_view line) {
  if (line == "true") return true;
  if (line == "false") return false;
  return std::unexpected(RepositoryError::malformed(kProbeNotBoolean));
}

std::filesystem::path path_from_git(std::string_view line) { return std::filesystem::path(line); }

namespace {

// The commit id of `rev-parse --verify HEAD`: exactly one line, else "HEAD object ID"; at least 40
// hexadecimal digits (either case, kept), else "HEAD object ID is not hexadecimal".
std::expected<std::string, RepositoryError> head_id_from_output(std::string_view bytes) {
  auto lines = probe_lines(bytes);
  if (!lines) return std::unexpected(lines.error());
  if (lines->size() != 1) return std::unexpected(RepositoryError::malformed(kHeadObjectId));
  std::string_view id = lines->front();
  if (!is_object_id(id)) return std::unexpected(RepositoryError::malformed(kHeadObjectIdNotHex));
  return std::string(id);
}

// Reported exactly as the runner reports an exit code it does not accept.
RepositoryError unsuccessful(const GitOutput& output) {
  return RepositoryError::git(
      GitProcessError{GitProcessError::Exited{output.stderr_bytes, output.exit_code, output.stderr_truncated}});
}

// The bytes after the two kind lines: the git directory and the working-tree root, each with its
// line feed, as far as Git got.
std::string_view path_lines(std::string_view bytes) {
  for (int line = 0; line < 2; ++line) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return {};
    bytes.remove_prefix(lf + 1);
  }
  return bytes;
}

struct ProbePaths {
  std::string_view git_dir;
  std::optional<std::string_view> root;
};

// A path is every byte up to its own line feed: a carriage return, or a line feed inside a folder
// name, belongs to it. Git printed the root only when it exited with 0. When the lines do not say
// where the git directory ends (a path holds a line feed), `git_dir_alone` (the output of a
// `rev-parse --absolute-git-dir` of its own) does.
std::expected<ProbePaths, RepositoryError> probe_paths(const GitOutput& probe, std::optional<std::string_view> git_dir_alone,
                                                       std::string_view field_count) {
  const std::string_view lines = path_lines(probe.stdout_bytes);
  if (lines.empty()) return ProbePaths{};
  if (lines.back() != '\n') return std::unexpected(RepositoryError::malformed(field_count));
  const std::string_view all = lines.substr(0, lines.size() - 1);
  if (probe.exit_code != 0) return ProbePaths{all, std::nullopt};
  if (git_dir_alone) {
    std::string_view git_dir = *git_dir_alone;
    if (git_dir.ends_with('\n')) git_dir.remove_suffix(1);
    if (git_dir.empty() || lines.size() <= git_dir.size() || !lines.starts_with(git_dir) ||
        lines[git_dir.size()] != '\n') {
      return std::unexpected(RepositoryError::malformed(kLineBreakPathsDisagree));
    }
    const std::string_view root = all.substr(std::min(all.size(), git_dir.size() + 1));
    return ProbePaths{git_dir, root.empty() ? std::nullopt : std::optional(root)};
  }
  const std::size_t first = all.find('\n');
  if (first == std::string_view::npos) return ProbePaths{all, std::nullopt};
  if (all.find('\n', first + 1) != std::string_view::npos) {
    return std::unexpected(RepositoryError::malformed(kLineBreakInPath));
  }
  return ProbePaths{all.substr(0, first), all.substr(first + 1)};
}

}  // namespace

std::expected<Location, RepositoryError> location_from_probe(const GitOutput& probe,
                                                             std::optional<std::string_view> git_dir_alone) {
  const auto lines = split_record_lines(probe.stdout_bytes);
  if (lines.size() < 2) {
    if (probe.exit_code == 0) return std::unexpected(RepositoryError::malformed(kProbeFieldCount));
    if (platform::lossy_utf8(probe.stderr_bytes).find("not a git repository") != std::string::npos) return Location{};
    return std::unexpected(unsuccessful(probe));
  }
  for (std::string_view line : std::span(lines).first(2)) {
    if (!platform::is_valid_utf8(line)) return std::unexpected(RepositoryError::malformed(kMetadataNotUtf8));
  }
  auto inside = parse_bool(lines[0]);
  if (!inside) return std::unexpected(inside.error());
  auto bare = parse_bool(lines[1]);
  if (!bare) return std::unexpected(bare.error());
  if (!*bare && !*inside) return Location{};
  if (!*bare && probe.exit_code != 0) return std::unexpected(unsuccessful(probe));
  auto paths = probe_paths(probe, git_dir_alone, *bare ? kPathLookupFieldCount : kWorktreeFieldCount);
  if (!paths) return std::unexpected(paths.error());
  if (*bare) {
    if (paths->git_dir.empty()) return std::unexpected(RepositoryError::malformed(kPathLookupFieldCount));
    return Location{RepositoryKind::Bare, path_from_git(paths->git_dir), std::nullopt};
  }
  if (paths->git_dir.empty() || !paths->root || paths->root->empty()) {
    return std::unexpected(RepositoryError::malformed(kWorktreeFieldCount));
  }
  return Location{RepositoryKind::WorkTree, path_from_git(paths->git_dir), path_from_git(*paths->root)};
}

std::expected<HeadState, RepositoryError> head_from_outputs(const GitOutput& symbolic, const GitOutput& commit) {
  if (symbolic.exit_code != 0) {
    if (commit.exit_code != 0) return std::unexpected(RepositoryError::malformed(kHeadUnresolved));
    auto id = head_id_from_output(commit.stdout_bytes);
    if (!id) return std::unexpected(id.error());
    return HeadState{HeadState::Detached{std::move(*id)}};
  }
  // The branch name keeps its bytes: Git allows names that are not UTF-8.
  const auto lines = split_record_lines(symbolic.stdout_bytes);
  if (lines.size() != 1) return std::unexpected(RepositoryError::malformed(kBranchName));
  std::string name(lines.front());
  if (commit.exit_code != 0) return HeadState{HeadState::Unborn{std::move(name)}};
  auto id = head_id_from_output(commit.stdout_bytes);
  if (!id) return std::unexpected(id.error());
  return HeadState{HeadState::Branch{std::move(name), std::move(*id)}};
}

}  // namespace ovix::git::repository
