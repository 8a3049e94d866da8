/*
 * Builds a history row from the fields of one log record and makes the text a search runs over.
 * Parsing checks the ids first and gives up on the first bad one; the remaining fields are only
 * escaped for display. The search text is then built from those escaped strings.
 */
#include "git/history/commit.hpp"

#include <utility>

#include "git/history/history_fields.hpp"
#include "git/utf8_text.hpp"
#include "platform/quoted_text.hpp"

namespace ovix::git::history {

// Id "a1", refs "x" and "y", author "Ann" and subject "Fix" give "a1 x y ann fix".
std::string Commit::search_text() const {
  std::string text = id;
  text += ' ';
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (i > 0) text += ' ';
    text += refs[i];
  }
  text += ' ';
  text += author_name;
  text += ' ';
  text += subject;
  return unicode_lowercase(text);
}

std::vector<std::string> ref_names(std::string_view decorations) {
  std::vector<std::string> names;
  if (decorations.empty()) return names;
  constexpr std::string_view kSeparator = ", ";
  while (true) {
    std::size_t at = decorations.find(kSeparator);
    // With no separator left, `at` is npos and the piece is the whole rest. "a, b" gives "a" and
    // "b"; a trailing ", " gives a last empty name.
    names.emplace_back(decorations.substr(0, at));
    if (at == std::string_view::npos) return names;
    decorations.remove_prefix(at + kSeparator.size());
  }
}

std::expected<Commit, GitReadError> parse_commit(std::span<const std::string_view> fields) {
  // Guards the fixed indexes below, which read fields 0 to 5 unchecked.
  if (fields.size() != kLogRecordFields) return std::unexpected(GitReadError::malformed(kRecordFieldsMissing));
  Commit commit;
  auto id = object_id_field(fields[0]);
  if (!id) return std::unexpected(std::move(id.error()));
  commit.id = std::move(*id);
  auto parents = parent_ids(fields[1]);
  if (!parents) return std::unexpected(std::move(parents.error()));
  commit.parents = std::move(*parents);
  // Shown, never passed back to Git: an old commit written in Latin-1 without an encoding header
  // is one odd row, not an empty History.
  commit.refs = ref_names(fields[2]);
  for (std::string& ref : commit.refs) ref = platform::shown_bytes(ref);
  commit.author_name = platform::shown_bytes(fields[3]);
  commit.author_date = platform::shown_bytes(fields[4]);
  commit.subject = platform::shown_bytes(fields[5]);
  return commit;
}

}  // namespace ovix::git::history
