#include "git/repository/probe_fields.hpp"

#include <algorithm>

#include "git/records.hpp"
#include "git/utf8_text.hpp"

namespace ovix::git::repository {

std::expected<std::vector<std::string_view>, RepositoryError> probe_lines(std::string_view bytes) {
  auto lines = split_record_lines(bytes);
  for (std::string_view line : lines) {
    if (!is_valid_utf8(line)) return std::unexpected(RepositoryError::malformed(kMetadataNotUtf8));
  }
  return lines;
}

std::expected<bool, RepositoryError> parse_bool(std::string_view line) {
  if (line == "true") return true;
  if (line == "false") return false;
  return std::unexpected(RepositoryError::malformed(kProbeNotBoolean));
}

std::expected<std::filesystem::path, RepositoryError> path_from_git(std::string_view line) {
  if (!is_valid_utf8(line)) return std::unexpected(RepositoryError::malformed(kPathNotUtf8));
  return std::filesystem::path(line);
}

std::expected<std::string, RepositoryError> head_id_from_output(std::string_view bytes) {
  auto lines = probe_lines(bytes);
  if (!lines) return std::unexpected(lines.error());
  if (lines->size() != 1) return std::unexpected(RepositoryError::malformed(kHeadObjectId));
  std::string_view id = lines->front();
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  if (id.size() < 40 || !std::all_of(id.begin(), id.end(), hex)) {
    return std::unexpected(RepositoryError::malformed(kHeadObjectIdNotHex));
  }
  return std::string(id);
}

}  // namespace ovix::git::repository
