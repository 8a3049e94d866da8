/*
 * Flattens an exact diff into the one list of rows the Preview draws and tracks the largest line
 * number met on the way. The entry point adds up a row bound and reserves it, then gives each file
 * its header and metadata rows, followed by either its hunks or its whole selected side. When the
 * whole side cannot be shown, a notice says why and the hunks follow instead. Both views use the
 * same hunk writer, and every row is appended through one helper to the same vector, so call order
 * is display order.
 */
#include "diff/render/build_rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/quoted_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::diff::render {

namespace {

using git::diff::DiffFile;
using git::diff::DiffHunk;
using git::diff::FileStatus;
using git::diff::LineKind;
using git::diff::SpecialKind;
using git::diff::SyntaxSide;

constexpr std::string_view kNoNewline = "\\ No newline at end of file";

// Adds but stops at the largest 32-bit value instead of wrapping to a small line number. The test
// subtracts so that it cannot overflow itself: for 4294967290 + 10 the first operand exceeds
// 4294967285, so the result is 4294967295.
std::uint32_t sat_add(std::uint32_t a, std::uint32_t b) {
  return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// An absent number leaves the maximum alone, so callers pass a row's numbers without checking
// which sides it has.
void raise(std::uint32_t& largest, const std::optional<std::uint32_t>& number) {
  if (number) largest = std::max(largest, *number);
}

// The returned reference points into the vector, so finish filling the row before pushing another:
// growth may move the rows. Fields not set here stay absent or empty.
DiffRow& push_row(std::vector<DiffRow>& rows, std::optional<std::uint64_t> file, std::string text, RowKind kind) {
  DiffRow& row = rows.emplace_back();
  row.file = file;
  row.text = std::move(text);
  row.kind = kind;
  return row;
}

// Only a rename or copy with both paths shows the arrow. Otherwise the new path wins, and the old
// one serves when there is no new path; the first check guarantees that one of the two exists by
// then.
std::string path_text(const DiffFile& file) {
  if (!file.old_path && !file.new_path) return "(unknown path)";
  const bool moved = file.status == FileStatus::Renamed || file.status == FileStatus::Copied;
  if (file.old_path && file.new_path && moved) {
    return fmt::format("{} \u2192 {}", platform::shown_bytes(file.old_path->native()),
                       platform::shown_bytes(file.new_path->native()));
  }
  return platform::shown_bytes((file.new_path ? *file.new_path : *file.old_path).native());
}

// A fixed set instead of the locale-dependent isspace, so the bytes of a multi-byte character are
// never trimmed as space.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The text after the header's second "@@", trimmed; empty when there is none.
std::string section_heading(std::string_view header) {
  if (header.size() <= 3) return {};
  // Searching from offset 2 skips the opening "@@": "@@ -1,3 +1,4 @@ int main()" finds the closing
  // pair and yields "int main()".
  const auto at = header.find("@@", 2);
  if (at == std::string_view::npos) return {};
  std::string_view rest = header.substr(at + 2);
  while (!rest.empty() && is_ascii_space(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && is_ascii_space(rest.back())) rest.remove_suffix(1);
  // The heading is raw patch text, while a header row must hold UTF-8, so it is converted after
  // trimming.
  return platform::lossy_utf8(rest);
}

std::string special_line(const SpecialKind& special) {
  return std::visit(
      [](const auto& kind) -> std::string {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, SpecialKind::Binary>) {
          return platform::lossy_utf8(kind.line);
        } else if constexpr (std::is_same_v<K, SpecialKind::Submodule>) {
          return fmt::format("Submodule {} \u2192 {}{}", kind.old_commit.value_or("(none)"),
                             kind.new_commit.value_or("(none)"), kind.dirty ? " (dirty)" : "");
        } else if constexpr (std::is_same_v<K, SpecialKind::CombinedMerge>) {
          return "Combined merge diff is shown as metadata only";
        } else {
          // The last branch takes whatever alternative the others do not name, so a new one with a
          // mode member would silently land here. Modes print as six octal digits, padded with
          // zeros: 16384 becomes "040000".
          return fmt::format("Unsupported Git mode {:06o}; review only", kind.mode);
        }
      },
      special.value);
}

void all_hunk_rows(std::vector<DiffRow>& rows, std::uint32_t& largest, const DiffFile& file, bool intraline) {
  for (std::size_t i = 0; i < file.hunks.size(); ++i) {
    hunk_rows(rows, largest, file.id, file.hunks[i], i, file.hunks.size(), intraline);
  }
}

// Why the whole-file view cannot show the selected side, or nothing when it can.
std::optional<std::string> fallback_reason(const SyntaxSide& side) {
  return std::visit(
      [](const auto& kind) -> std::optional<std::string> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, SyntaxSide::Lines>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, SyntaxSide::Absent>) {
          return std::string("the selected side does not exist");
        } else if constexpr (std::is_same_v<K, SyntaxSide::TooLarge>) {
          return fmt::format("content exceeds the {}-byte limit", kind.limit);
        } else if constexpr (std::is_same_v<K, SyntaxSide::TooManyLines>) {
          return fmt::format("content exceeds the {}-line limit", kind.limit);
        } else {
          // Reached by any alternative not named above; it must carry a message, which becomes the
          // reason as it stands.
          return kind.message;
        }
      },
      side.value);
}

// The selected side's lines with the hunks in place.
void interleave(std::vector<DiffRow>& rows, std::uint32_t& largest, const DiffFile& file, const SyntaxSide::Lines& side,
                bool new_side, bool intraline) {
  static const std::string kNoContent;
  const std::string_view content = side.content ? std::string_view(*side.content) : std::string_view(kNoContent);
  static const std::vector<git::diff::LineEntry> kNoLines;
  const auto& lines = side.lines ? *side.lines : kNoLines;
  const std::uint64_t n = lines.size();
  // Both counters are 1-based and name the next line of each side. They advance together over
  // unchanged lines, so the side not shown still gets its right number.
  std::uint32_t old_counter = 1;
  std::uint32_t new_counter = 1;
  const auto emit = [&] {
    const std::uint32_t c = new_side ? new_counter : old_counter;
    whole_file_line_row(rows, largest, file.id, file.status, content, lines[c - 1], old_counter, new_counter,
                        new_side);
    old_counter = sat_add(old_counter, 1);
    new_counter = sat_add(new_counter, 1);
  };
  for (std::size_t i = 0; i < file.hunks.size(); ++i) {
    const DiffHunk& hunk = file.hunks[i];
    // A side with a count of 0 names the line before the change, so its start moves on by one. For
    // "-5,0 +6,2" the old start becomes 6 and the new start stays 6: five unchanged lines precede
    // the hunk on both sides.
    const std::uint32_t old_start = sat_add(hunk.old_start, hunk.old_count == 0 ? 1 : 0);
    const std::uint32_t new_start = sat_add(hunk.new_start, hunk.new_count == 0 ? 1 : 0);
    // Fills the gap before the hunk from the selected side. The bounds on the counter keep the
    // index inside the line list even when a hunk starts past the end of the content.
    if (new_side) {
      while (new_counter < new_start && new_counter >= 1 && new_counter - 1 < n) emit();
    } else {
      while (old_counter < old_start && old_counter >= 1 && old_counter - 1 < n) emit();
    }
    hunk_rows(rows, largest, file.id, hunk, i, file.hunks.size(), intraline);
    old_counter = sat_add(old_start, hunk.old_count);
    new_counter = sat_add(new_start, hunk.new_count);
  }
  const std::uint32_t c = new_side ? new_counter : old_counter;
  // What remains after the last hunk, or the whole file when there are no hunks. If the counter is
  // already past the end, nothing is added.
  for (std::uint64_t index = c == 0 ? 0 : c - 1; index < n; ++index) {
    whole_file_line_row(rows, largest, file.id, file.status, content, lines[index], old_counter, new_counter,
                        new_side);
    old_counter = sat_add(old_counter, 1);
    new_counter = sat_add(new_counter, 1);
  }
  // A side without lines may still have hunks, for instance when every line was removed; those
  // rows then stand for the file and no message is needed.
  if (n == 0 && file.hunks.empty()) push_row(rows, file.id, "Empty file", RowKind::Message);
}

void whole_file_rows(std::vector<DiffRow>& rows, std::uint32_t& largest, const DiffFile& file, bool intraline) {
  const auto fallback = [&](std::string_view reason) {
    push_row(rows, file.id, fmt::format("Whole-file view unavailable: {}; showing patch", reason), RowKind::Notice);
    all_hunk_rows(rows, largest, file, intraline);
  };
  if (!file.syntax) {
    fallback("complete content was not prepared");
    return;
  }
  // A deleted file has only its old side to show; every other status shows the new one.
  const bool new_side = file.status != FileStatus::Deleted;
  const SyntaxSide& side = new_side ? file.syntax->new_side : file.syntax->old_side;
  // This check must come before the std::get below: no reason means that the side holds Lines, so
  // the access cannot throw.
  if (const auto reason = fallback_reason(side)) {
    fallback(*reason);
    return;
  }
  if (file.special) {
    push_row(rows, file.id, "Whole-file view is unavailable for this file type; showing patch", RowKind::Notice);
    all_hunk_rows(rows, largest, file, intraline);
    return;
  }
  interleave(rows, largest, file, std::get<SyntaxSide::Lines>(side.value), new_side, intraline);
}

// At least as many rows as the file gives: its header and messages, each hunk's header and lines
// and, for the whole-file view, the lines of both sides with a marker and a notice, so the rows
// are stored without moving them as they grow.
std::size_t row_bound(const DiffFile& file, bool whole_file) {
  // Room for the file header, the mode, similarity and special rows, a whole-file notice and a
  // closing message or marker; no path through one file adds more besides hunk and content lines.
  std::size_t bound = 6;
  for (const DiffHunk& hunk : file.hunks) bound += 1 + hunk.lines.size();
  if (whole_file && file.syntax) {
    for (const SyntaxSide* side : {&file.syntax->old_side, &file.syntax->new_side}) {
      const auto* lines = std::get_if<SyntaxSide::Lines>(&side->value);
      if (lines != nullptr && lines->lines) bound += lines->lines->size();
    }
  }
  return bound;
}

}  // namespace

void hunk_rows(std::vector<DiffRow>& rows, std::uint32_t& largest, std::uint64_t file, const DiffHunk& hunk,
               std::size_t index, std::size_t count, bool intraline) {
  std::string title = fmt::format("Change {} of {}", index + 1, count);
  if (const std::string heading = section_heading(hunk.header); !heading.empty()) {
    title += " \u00b7 ";
    title += heading;
  }
  // The header row carries the hunk id like the line rows after it, so a cursor on either finds
  // the same hunk. The index counts from 0 and the title from 1.
  push_row(rows, file, std::move(title), RowKind::HunkHeader).hunk = hunk.id;
  for (const auto& line : hunk.lines) {
    RowKind kind = RowKind::Context;
    switch (line.kind) {
      case LineKind::Context: kind = RowKind::Context; break;
      case LineKind::Added: kind = RowKind::Added; break;
      case LineKind::Removed: kind = RowKind::Removed; break;
      case LineKind::NoNewlineMarker: kind = RowKind::NoNewlineMarker; break;
    }
    DiffRow& row = push_row(rows, file, kind == RowKind::NoNewlineMarker ? "\\ " + line.text : line.text, kind);
    row.hunk = hunk.id;
    row.spans = line.spans;
    // Left empty when not asked for, so rows built with and without the option differ although the
    // diff is the same.
    if (intraline) row.ranges = line.ranges;
    row.old_number = line.old_number;
    row.new_number = line.new_number;
    raise(largest, line.old_number);
    raise(largest, line.new_number);
  }
}

void whole_file_line_row(std::vector<DiffRow>& rows, std::uint32_t& largest, std::uint64_t file, FileStatus status,
                         std::string_view content, const git::diff::LineEntry& entry, std::uint32_t old_counter,
                         std::uint32_t new_counter, bool new_side) {
  (void)new_side;  // the numbers follow the status; the side only chose the content
  // Both offsets are held within the content, start first, because std::clamp needs its lower
  // bound not to exceed the upper. With 10 bytes of content, an entry of 8 to 14 gives the bytes 8
  // to 10.
  const std::size_t start = std::min<std::uint64_t>(entry.start, content.size());
  const std::size_t end = std::clamp<std::uint64_t>(entry.end, start, content.size());
  DiffRow& row = push_row(rows, file, std::string(content.substr(start, end - start)), RowKind::Context);
  // An added file has no old lines and a deleted one no new lines, so that number stays absent and
  // does not widen the gutter.
  if (status != FileStatus::Added) row.old_number = old_counter;
  if (status != FileStatus::Deleted) row.new_number = new_counter;
  row.spans = entry.spans;
  raise(largest, row.old_number);
  raise(largest, row.new_number);
  // The marker goes last: pushing it may invalidate the row reference used above.
  if (entry.ending == git::diff::LineEnding::NoNewline) {
    push_row(rows, file, std::string(kNoNewline), RowKind::NoNewlineMarker);
  }
}

DiffPresentation build_diff_rows(const git::diff::ExactDiff& diff, PresentationOptions options) {
  std::vector<DiffRow> rows;
  // The extra one is for the "No differences" row of an otherwise empty result.
  std::size_t bound = diff.notices.size() + 1;
  for (const DiffFile& file : diff.files) bound += row_bound(file, options.whole_file);
  rows.reserve(bound);
  std::uint32_t largest = 0;
  for (const DiffFile& file : diff.files) {
    push_row(rows, file.id, fmt::format("{} \u00b7 {}", path_text(file), git::diff::status_word(file.status)),
             RowKind::FileHeader);
    // Shown only when both modes are known and differ.
    if (file.old_mode && file.new_mode && *file.old_mode != *file.new_mode) {
      push_row(rows, file.id, fmt::format("Mode {:06o} \u2192 {:06o}", *file.old_mode, *file.new_mode),
               RowKind::Message);
    }
    const bool moved = file.status == FileStatus::Renamed || file.status == FileStatus::Copied;
    if (moved && file.similarity) {
      push_row(rows, file.id, fmt::format("Similarity {}%", *file.similarity), RowKind::Message);
    }
    if (file.special) push_row(rows, file.id, special_line(*file.special), RowKind::Message);
    if (options.whole_file) {
      // This view supplies its own notice or "Empty file" message, so the check for missing hunks
      // below is skipped.
      whole_file_rows(rows, largest, file, options.intraline);
      continue;
    }
    all_hunk_rows(rows, largest, file, options.intraline);
    // A special file already has its own line explaining why there is no text.
    if (file.hunks.empty() && !file.special) push_row(rows, file.id, "No textual hunks", RowKind::Message);
  }
  for (const auto& notice : diff.notices) {
    const bool patch = notice.kind == git::diff::TruncationNotice::Kind::PatchTruncated;
    // A notice concerns the whole diff, so its row carries no file id and follows the rows of all
    // files.
    push_row(rows, std::nullopt,
             patch ? fmt::format("\u2026 patch truncated at {} bytes", notice.value)
                   : fmt::format("\u2026 file list truncated at {} files", notice.value),
             RowKind::Notice);
  }
  // Each file gives at least a header row, so this happens only with no files and no notices; it
  // keeps the list from ever being empty.
  if (rows.empty()) push_row(rows, std::nullopt, "No differences for this target", RowKind::Message);
  DiffPresentation presentation;
  // The options are moved only now because the loop above still reads them.
  presentation.options = std::move(options);
  presentation.rows = std::make_shared<const std::vector<DiffRow>>(std::move(rows));
  presentation.largest_line_number = largest;
  return presentation;
}

}  // namespace ovix::diff::render
