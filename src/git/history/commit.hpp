#pragma once

// One record of the commit history as the History pane lists it, and its reader.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/load_failure.hpp"

namespace ovix::git::history {

// The texts are for display: bytes that are not UTF-8 are kept visible as escapes
// (platform::shown_bytes).
struct Commit {
  std::string id;                    // object id, as printed
  std::vector<std::string> parents;  // first parent first; empty for a root commit
  std::vector<std::string> refs;     // decorations as printed with full names ("HEAD -> refs/heads/main")
  std::string author_name;
  std::string author_date;  // strict ISO 8601, kept as printed
  std::string subject;

  // What a history search matches against: id, refs joined with spaces, author name and subject,
  // joined with single spaces and lower-cased with full Unicode case mapping. No refs leave two
  // spaces between the id and the author.
  std::string search_text() const;

  friend bool operator==(const Commit&, const Commit&) = default;
};

// Fields per log record: id, parents, decorations, author name, author date, subject.
inline constexpr std::size_t kLogRecordFields = 6;

// Decoration names: none for an empty text, otherwise the pieces between every ", ", as printed.
std::vector<std::string> ref_names(std::string_view decorations);

// Reads the six fields of one log record; `fields` must hold exactly kLogRecordFields views. Only
// the ids can make a record malformed.
std::expected<Commit, GitReadError> parse_commit(std::span<const std::string_view> fields);

}  // namespace ovix::git::history
