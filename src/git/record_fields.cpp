#include "git/record_fields.hpp"

#include <algorithm>

#include "platform/utf8.hpp"

namespace ovix::git {

namespace {

template <typename Piece>
std::expected<std::vector<std::string>, GitReadError> read_ids(const std::vector<std::string_view>& pieces,
                                                               Piece piece) {
  std::vector<std::string> ids;
  ids.reserve(pieces.size());
  for (std::string_view p : pieces) {
    auto id = piece(p);
    if (!id) return std::unexpected(std::move(id.error()));
    ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace

bool is_object_id(std::string_view text) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  return text.size() >= 40 && std::all_of(text.begin(), text.end(), hex);
}

std::expected<std::string, GitReadError> text_field(std::string_view field, std::string_view not_utf8) {
  if (!platform::is_valid_utf8(field)) return std::unexpected(GitReadError::malformed(not_utf8));
  return std::string(field);
}

std::expected<std::string, GitReadError> object_id_field(std::string_view field, std::string_view not_utf8) {
  auto text = text_field(field, not_utf8);
  if (!text) return text;
  if (!is_object_id(*text)) return std::unexpected(GitReadError::malformed(kObjectIdNotHex));
  return text;
}

namespace history {

std::expected<std::string, GitReadError> object_id_field(std::string_view field) {
  return git::object_id_field(field, kTextFieldNotUtf8);
}

std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field) {
  if (field.empty()) return std::vector<std::string>{};
  std::vector<std::string_view> pieces;
  while (true) {
    std::size_t space = field.find(' ');
    pieces.push_back(field.substr(0, space));
    if (space == std::string_view::npos) break;
    field.remove_prefix(space + 1);
  }
  return read_ids(pieces, [](std::string_view p) { return object_id_field(p); });
}

std::expected<std::filesystem::path, GitReadError> changed_path_field(std::string_view field) {
  auto text = text_field(field, kCommitPathNotUtf8);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::filesystem::path(std::move(*text));
}

std::expected<std::vector<std::filesystem::path>, GitReadError> collect_changed_paths(std::string_view bytes) {
  std::vector<std::filesystem::path> paths;
  while (!bytes.empty()) {
    std::size_t nul = bytes.find('\0');
    std::string_view field = bytes.substr(0, nul);
    if (!field.empty()) {
      auto path = changed_path_field(field);
      if (!path) return std::unexpected(std::move(path.error()));
      paths.push_back(std::move(*path));
    }
    if (nul == std::string_view::npos) break;
    bytes.remove_prefix(nul + 1);
  }
  return paths;
}

}  // namespace history

namespace stash {

std::expected<std::string, GitReadError> object_id_field(std::string_view field) {
  return git::object_id_field(field, kStashFieldNotUtf8);
}

std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field) {
  constexpr std::string_view kWhitespace = "\t\n\f\r ";
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while ((pos = field.find_first_not_of(kWhitespace, pos)) != std::string_view::npos) {
    std::size_t end = field.find_first_of(kWhitespace, pos);
    tokens.push_back(field.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (end == std::string_view::npos) break;
    pos = end;
  }
  return read_ids(tokens, [](std::string_view t) { return object_id_field(t); });
}

}  // namespace stash

}  // namespace ovix::git
