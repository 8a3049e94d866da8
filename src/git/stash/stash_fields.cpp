/*
 * Reads the object id and the parent list of a stash record through the shared field readers,
 * giving both the stash-specific message for text that is not UTF-8.
 */
#include "git/stash/stash_fields.hpp"

#include "git/record_fields.hpp"

namespace ovix::git::stash {

std::expected<std::string, GitReadError> object_id_field(std::string_view field) {
  return git::object_id_field(field, kStashFieldNotUtf8);
}

std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field) {
  constexpr std::string_view kWhitespace = "\t\n\f\r ";
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  while ((pos = field.find_first_not_of(kWhitespace, pos)) != std::string_view::npos) {
    std::size_t end = field.find_first_of(kWhitespace, pos);
    // Tokens are views into `field`: `ab  cd` yields positions 0 to 2, then 4 to the end.
    tokens.push_back(field.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (end == std::string_view::npos) break;
    pos = end;
  }
  return object_ids(tokens, kStashFieldNotUtf8);
}

}  // namespace ovix::git::stash
