/*
 * Splits text printed by Git into ids and paths; both id readers hand the same error text to the
 * shared readers, while paths are copied without an encoding check.
 */
#include "git/history/history_fields.hpp"

#include "git/record_fields.hpp"

namespace ovix::git::history {

std::expected<std::string, GitReadError> object_id_field(std::string_view field) {
  return git::object_id_field(field, kTextFieldNotUtf8);
}

std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field) {
  if (field.empty()) return std::vector<std::string>{};
  std::vector<std::string_view> pieces;
  while (true) {
    // On the last piece `space` is npos, so substr takes the rest, and the break comes before npos
    // + 1 could wrap to 0. "a  b" gives "a", "" and "b".
    std::size_t space = field.find(' ');
    pieces.push_back(field.substr(0, space));
    if (space == std::string_view::npos) break;
    field.remove_prefix(space + 1);
  }
  return object_ids(pieces, kTextFieldNotUtf8);
}

std::vector<std::filesystem::path> collect_changed_paths(std::string_view bytes) {
  std::vector<std::filesystem::path> paths;
  while (!bytes.empty()) {
    std::size_t nul = bytes.find('\0');
    std::string_view field = bytes.substr(0, nul);
    if (!field.empty()) paths.emplace_back(std::string(field));
    if (nul == std::string_view::npos) break;
    bytes.remove_prefix(nul + 1);
  }
  return paths;
}

}  // namespace ovix::git::history
