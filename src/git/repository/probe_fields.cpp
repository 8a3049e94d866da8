#include "git/repository/probe_fields.hpp"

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

}  // namespace

std::expected<Location, RepositoryError> location_from_probe(const GitOutput& probe) {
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
  if (*bare) {
    if (lines.size() != 3 && lines.size() != 4) return std::unexpected(RepositoryError::malformed(kPathLookupFieldCount));
    return Location{RepositoryKind::Bare, path_from_git(lines[2]), std::nullopt};
  }
  if (!*inside) return Location{};
  if (probe.exit_code != 0) return std::unexpected(unsuccessful(probe));
  if (lines.size() != 4) return std::unexpected(RepositoryError::malformed(kWorktreeFieldCount));
  return Location{RepositoryKind::WorkTree, path_from_git(lines[2]), path_from_git(lines[3])};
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
