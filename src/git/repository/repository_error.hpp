#pragma once

// Why a repository load failed, and how that failure reaches the application. Display texts are
// exact because users read them.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "git/command/git_process_error.hpp"
#include "git/load_failure.hpp"
#include "git/status/status_parse_error.hpp"
#include "platform/io_error.hpp"

namespace ovix::git::repository {

// The fixed texts of RepositoryError::Malformed.
inline constexpr std::string_view kMetadataNotUtf8 = "metadata is not UTF-8";
inline constexpr std::string_view kProbeFieldCount = "repository-kind probe returned an unexpected number of fields";
inline constexpr std::string_view kProbeNotBoolean = "repository-kind probe returned a non-boolean field";
inline constexpr std::string_view kPathLookupFieldCount = "path lookup returned an unexpected number of fields";
inline constexpr std::string_view kWorktreeFieldCount = "worktree discovery returned an unexpected number of fields";
inline constexpr std::string_view kLineBreakInPath =
    "a path of the repository holds a line break, so Git's lines do not tell its paths apart";
inline constexpr std::string_view kLineBreakPathsDisagree =
    "a path of the repository holds a line break, and Git named the git directory differently when asked alone";
inline constexpr std::string_view kHeadUnresolved = "HEAD is neither symbolic nor a commit";
inline constexpr std::string_view kBranchName = "branch name";
inline constexpr std::string_view kHeadObjectId = "HEAD object ID";
inline constexpr std::string_view kHeadObjectIdNotHex = "HEAD object ID is not hexadecimal";
inline constexpr std::string_view kUpstreamName = "upstream name";
inline constexpr std::string_view kNoWorktreeRoot = "non-bare repository has no worktree root";

struct RepositoryError {
  // "could not access repository path '{path}': {error}"
  struct AccessPath {
    std::filesystem::path path;
    platform::IoError error;
  };
  // The process error's own text.
  struct Git {
    GitProcessError error;
  };
  // "Git returned malformed repository metadata: {text}"
  struct Malformed {
    std::string_view text;  // one of the constants above
  };
  // The status error's own text.
  struct Status {
    status::StatusParseError error;
  };
  // "could not inspect Git operation metadata '{path}': {error}", naming the git directory.
  struct OperationMetadata {
    std::filesystem::path path;
    platform::IoError error;
  };

  std::variant<AccessPath, Git, Malformed, Status, OperationMetadata> value;

  static RepositoryError git(GitProcessError error) { return {Git{std::move(error)}}; }
  static RepositoryError malformed(std::string_view text) { return {Malformed{text}}; }

  std::string display() const;
};

// OperationMetadata for the git directory `path`.
RepositoryError metadata_error(std::filesystem::path path, platform::IoError error);

// The failure the application receives: the display text; the path of AccessPath and
// OperationMetadata (kind Io); a Git error classed by its process error; Malformed and Status as
// InvalidData.
LoadFailure context_failure(const RepositoryError& error);

}  // namespace ovix::git::repository
