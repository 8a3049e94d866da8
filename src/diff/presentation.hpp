#pragma once

// What the Preview draws: a diff turned into a flat list of display rows. Rows carry the ids of
// their file and hunk, through which the hunk cursor, the hunk selection and the hunk mutations
// find their hunks again. Built once per prepared diff and options, then shared and never changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diff/cache_keys.hpp"
#include "git/diff/exact_diff.hpp"

namespace ovix::diff {

enum class RowKind : std::uint8_t {
  FileHeader,       // path and status, one per file
  Message,          // file metadata and "nothing to show" lines
  HunkHeader,       // "Change {} of {}"
  Context,          // a context line, or any line of the whole-file view
  Added,
  Removed,
  NoNewlineMarker,  // "\ No newline at end of file"
  Notice,           // whole-file fallbacks and truncation notices
};

struct DiffRow {
  std::optional<std::uint64_t> file;  // absent on truncation notices and "No differences"
  std::optional<std::uint64_t> hunk;  // on a hunk's header row and on its line rows
  // Line texts are the patch or content bytes without prefix and terminator, not necessarily
  // UTF-8; every other text is UTF-8.
  std::string text;
  std::vector<git::diff::LineSpan> spans;   // relative to `text`; line rows only
  std::vector<git::diff::ByteRange> ranges;  // intra-line changes; only when asked for
  std::optional<std::uint32_t> old_number;
  std::optional<std::uint32_t> new_number;
  RowKind kind = RowKind::Message;

  friend bool operator==(const DiffRow&, const DiffRow&) = default;
};

// How the rows are built. With the syntax key it is the presentation cache's key, so a layout or
// scope toggle back to earlier options finds the earlier rows.
struct PresentationOptions {
  SyntaxCacheKey key;
  bool intraline = false;   // copy the intra-line ranges into the rows
  bool whole_file = false;  // each file's whole selected side with the hunks in place

  friend bool operator==(const PresentationOptions&, const PresentationOptions&) = default;
};

struct DiffPresentation {
  PresentationOptions options;
  std::shared_ptr<const std::vector<DiffRow>> rows;  // in display order, never empty once built
  // The largest old or new number of any line row, 0 when none; it sets the gutter width.
  std::uint32_t largest_line_number = 0;

  friend bool operator==(const DiffPresentation& a, const DiffPresentation& b) {
    return a.options == b.options && git::diff::shared_values_equal(a.rows, b.rows) &&
           a.largest_line_number == b.largest_line_number;
  }
};

}  // namespace ovix::diff
