/*
 * Checks raw fields of Git's output and copies the good ones into owned strings, so results
 * outlive the buffer they were cut from. The readers build on each other: a list reads each piece
 * as an object id, and an id is first read as text.
 */
#include "git/record_fields.hpp"

#include <algorithm>

#include "platform/utf8.hpp"

namespace ovix::git {

bool is_object_id(std::string_view text) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  // The length is a lower bound, so 64-digit SHA-256 ids pass as well as 40-digit SHA-1 ones.
  return text.size() >= 40 && std::all_of(text.begin(), text.end(), hex);
}

std::expected<std::string, GitReadError> text_field(std::string_view field, std::string_view not_utf8) {
  if (!platform::is_valid_utf8(field)) return std::unexpected(GitReadError::malformed(not_utf8));
  return std::string(field);
}

std::expected<std::string, GitReadError> object_id_field(std::string_view field, std::string_view not_utf8) {
  auto text = text_field(field, not_utf8);
  // Bad UTF-8 returns here with the caller's text, before the hexadecimal check can replace it
  // with its own.
  if (!text) return text;
  if (!is_object_id(*text)) return std::unexpected(GitReadError::malformed(kObjectIdNotHex));
  return text;
}

std::expected<std::vector<std::string>, GitReadError> object_ids(std::span<const std::string_view> pieces,
                                                                 std::string_view not_utf8) {
  std::vector<std::string> ids;
  ids.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    auto id = object_id_field(piece, not_utf8);
    if (!id) return std::unexpected(std::move(id.error()));
    ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace ovix::git
