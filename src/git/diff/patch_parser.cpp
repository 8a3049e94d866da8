/*
 * Turns Git's patch text into records in one pass. parse_patch cuts the output at line feeds and
 * hands each piece to Parser::line, which opens a file, opens a hunk, adds a line to the open
 * hunk, or treats the piece as file metadata. Opening a file closes the file and hunk before it,
 * and finish closes the last ones, so ids are computed only when a file's paths, modes and hunks
 * are complete. The open hunk keeps pointers into the output, which must therefore outlive the
 * parser. The first error ends the parse, and no partial result is returned.
 */
#include "git/diff/patch_parser.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "git/diff/diff_ids.hpp"
#include "git/diff/patch_fields.hpp"
#include "git/diff/patch_paths.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::diff {

namespace {

// Closes a file: submodule commits and "-dirty" from its hunks, the unsupported-mode rule, the
// ids of the file and its hunks (from the file's final paths); then stores it, or drops it
// (setting `dropped`) once kMaxPatchFiles are stored.
void finish_file(ParsedPatch& parsed, DiffFile&& file, const StableHasher& request_hash);
// Closes a hunk into its file. HunkBeforeFileHeader without a file.
std::expected<void, PatchParseError> finish_hunk(DiffFile* file, DiffHunk&& hunk);

// Compared with the whole line, so a line with other text after the backslash is not taken for the
// marker and ends the hunk.
constexpr std::string_view kNoNewlineMarker = "\\ No newline at end of file";
constexpr std::string_view kMarkerText = "No newline at end of file";
constexpr std::string_view kSubprojectCommit = "Subproject commit ";
constexpr std::string_view kDirty = "-dirty";

constexpr std::uint32_t kGitlinkMode = 0160000;

enum class Keyword : std::uint8_t {
  NewFileMode,
  DeletedFileMode,
  OldMode,
  NewMode,
  Similarity,
  RenameFrom,
  RenameTo,
  CopyFrom,
  CopyTo,
  Index,
  OldMarker,
  NewMarker,
  BinaryFiles,
  GitBinaryPatch,
};

struct KeywordRule {
  std::string_view prefix;
  std::size_t min_length;
  bool exact;  // the line is the prefix and nothing more
  Keyword keyword;
};

// In matching order; the first rule that fits a header line applies.
constexpr std::array<KeywordRule, 14> kKeywords{{
    {"new file mode ", 14, false, Keyword::NewFileMode},
    {"deleted file mode ", 18, false, Keyword::DeletedFileMode},
    {"old mode ", 9, false, Keyword::OldMode},
    {"new mode ", 9, false, Keyword::NewMode},
    {"similarity index ", 17, false, Keyword::Similarity},
    {"rename from ", 12, false, Keyword::RenameFrom},
    {"rename to ", 10, false, Keyword::RenameTo},
    {"copy from ", 10, false, Keyword::CopyFrom},
    {"copy to ", 8, false, Keyword::CopyTo},
    {"index ", 6, false, Keyword::Index},
    {"--- ", 4, false, Keyword::OldMarker},
    {"+++ ", 4, false, Keyword::NewMarker},
    {"Binary files ", 13, false, Keyword::BinaryFiles},
    {"GIT binary patch", 16, true, Keyword::GitBinaryPatch},
}};

// Runs at compile time. A row left out of the table would be value-initialised: as the last of 14
// it would hold keyword 0 where 13 is expected, and the build would stop.
constexpr bool keywords_consistent() {
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    if (kKeywords[i].min_length < kKeywords[i].prefix.size()) return false;
    if (static_cast<std::size_t>(kKeywords[i].keyword) != i) return false;
  }
  return true;
}
static_assert(keywords_consistent(), "every keyword's minimum length covers its prefix; table in enum order");

// Regular file, executable file and symbolic link. finish_file looks at gitlinks first, since
// their mode is not in this list.
bool is_allowed_mode(std::uint32_t mode) { return mode == 0100644 || mode == 0100755 || mode == 0120000; }

// Stays at 4294967295 instead of wrapping to 0, as the start number comes from the patch text and
// can already be at the top of the range.
std::uint32_t saturating_next(std::uint32_t value) {
  return value == std::numeric_limits<std::uint32_t>::max() ? value : value + 1;
}

void append_line(std::string& out, std::string_view line, bool had_lf) {
  out.append(line);
  if (had_lf) out += '\n';
}

DiffFile new_file(std::string_view line, bool had_lf) {
  DiffFile file;
  append_line(file.header, line, had_lf);
  return file;
}

// A hunk being read, with the counters that number its lines and the bytes it spans so far: its
// header and lines are consecutive in the output, so its patch text is taken in one piece when it
// closes.
struct OpenHunk {
  DiffHunk hunk;
  std::uint32_t old_counter = 0;
  std::uint32_t new_counter = 0;
  const char* start = nullptr;
  const char* end = nullptr;
};

// The end of a line in the output, after its line feed if it had one.
const char* line_end(std::string_view line, bool had_lf) { return line.data() + line.size() + (had_lf ? 1 : 0); }

// Holds at most one open file and one open hunk. A hunk opens only when a file is open, and
// closing a file closes its hunk first.
class Parser {
 public:
  // The request is kept by reference and must outlive the parser. It is hashed once here, and that
  // hasher is the base for the ids of files and hunks.
  Parser(std::string_view output, const DiffRequest& request)
      : output_(output), request_(request), request_hash_(request_hasher(request)) {}

  std::expected<void, PatchParseError> line(std::string_view line, bool had_lf) {
    // These prefixes can be tested before the hunk check because a hunk line begins with a space,
    // plus, minus or backslash; file content that reads "diff --git " arrives with one of those in
    // front.
    if (line.starts_with("diff --cc ")) return combined_file(line, line.substr(10), had_lf);
    if (line.starts_with("diff --combined ")) return combined_file(line, line.substr(16), had_lf);
    if (line.starts_with("diff --git ")) return git_file(line, had_lf);
    if (line.starts_with("@@@")) return combined_hunk();
    if (line.starts_with("@@ ")) return hunk_header(line, had_lf);
    if (hunk_) {
      // While a hunk is open, "--- x" is a removed line with the text "-- x"; only after the hunk
      // has closed can it be an old-file marker. The counts in the hunk header do not decide where
      // the hunk ends.
      if (is_hunk_line(line)) {
        hunk_line(line, had_lf);
        return {};
      }
      if (auto closed = close_hunk(); !closed) return closed;
    }
    // Text before the first file header, such as a commit message, is skipped without error.
    if (!file_) return {};
    append_line(file_->header, line, had_lf);
    return header_line(line);
  }

  std::expected<ParsedPatch, PatchParseError> finish() && {
    if (auto closed = close_file(); !closed) return std::unexpected(closed.error());
    return std::move(parsed_);
  }

 private:
  static bool is_hunk_line(std::string_view line) {
    // Guards the read of line[0]. An empty line thus ends the hunk: an empty context line still
    // has its leading space.
    if (line.empty()) return false;
    return line[0] == ' ' || line[0] == '+' || line[0] == '-' || line == kNoNewlineMarker;
  }

  std::expected<void, PatchParseError> close_hunk() {
    if (!hunk_) return {};
    // The patch bytes are copied in one go from the span in the output, so carriage returns and
    // the marker's backslash stay as received even though the line records strip them.
    DiffHunk hunk = std::move(hunk_->hunk);
    hunk.patch.assign(hunk_->start, hunk_->end);
    hunk_.reset();
    return finish_hunk(file_ ? &*file_ : nullptr, std::move(hunk));
  }

  std::expected<void, PatchParseError> close_file() {
    if (auto closed = close_hunk(); !closed) return closed;
    if (file_) {
      finish_file(parsed_, std::move(*file_), request_hash_);
      file_.reset();
    }
    return {};
  }

  std::expected<void, PatchParseError> git_file(std::string_view line, bool had_lf) {
    if (auto closed = close_file(); !closed) return closed;
    auto paths = git_header_paths(line.substr(11));
    if (!paths) return std::unexpected(paths.error());
    file_ = new_file(line, had_lf);
    file_->old_path = std::move(paths->first);
    file_->new_path = std::move(paths->second);
    return {};
  }

  std::expected<void, PatchParseError> combined_file(std::string_view line, std::string_view rest, bool had_lf) {
    if (auto closed = close_file(); !closed) return closed;
    auto name = quoted_or_whole(rest);
    if (!name) return std::unexpected(name.error());
    file_ = new_file(line, had_lf);
    file_->old_path = path_from_bytes(*name);
    file_->new_path = file_->old_path;
    file_->special = SpecialKind{SpecialKind::CombinedMerge{}};
    return {};
  }

  // A combined hunk is metadata only: no hunk opens, and its lines go to the file header.
  std::expected<void, PatchParseError> combined_hunk() {
    if (auto closed = close_hunk(); !closed) return closed;
    if (!file_) return std::unexpected(PatchParseError::HunkBeforeFileHeader);
    file_->special = SpecialKind{SpecialKind::CombinedMerge{}};
    return {};
  }

  std::expected<void, PatchParseError> hunk_header(std::string_view line, bool had_lf) {
    if (auto closed = close_hunk(); !closed) return closed;
    if (!file_) return std::unexpected(PatchParseError::HunkBeforeFileHeader);
    auto ranges = parse_hunk_header(line);
    if (!ranges) return std::unexpected(ranges.error());
    OpenHunk open;
    open.hunk.header = std::string(line);
    open.start = line.data();
    open.end = line_end(line, had_lf);
    // Room for the lines the header announces, though never for more than the rest of the
    // output could hold (each line takes at least two bytes, the last one at least one).
    const std::uint64_t announced = std::uint64_t{ranges->old_count} + ranges->new_count + 2;
    // A header announcing 3 old and 4 new lines gives 9, the 2 extra being for no-newline markers.
    // If only 5 bytes follow, room is made for 5 / 2 + 1 = 3 lines, so a huge count in the header
    // does not cause a huge allocation.
    const auto rest = static_cast<std::uint64_t>(output_.data() + output_.size() - open.end);
    open.hunk.lines.reserve(static_cast<std::size_t>(std::min(announced, rest / 2 + 1)));
    open.hunk.old_start = ranges->old_start;
    open.hunk.old_count = ranges->old_count;
    open.hunk.new_start = ranges->new_start;
    open.hunk.new_count = ranges->new_count;
    open.hunk.ignore_whitespace = request_.ignore_whitespace;
    // The counters start at the header's numbers: after "@@ -3,2 +3,2 @@" the line " a" gets old 3
    // and new 3, "-b" gets old 4 and "+c" gets new 4.
    open.old_counter = ranges->old_start;
    open.new_counter = ranges->new_start;
    hunk_ = std::move(open);
    return {};
  }

  void hunk_line(std::string_view line, bool had_lf) {
    DiffHunk& hunk = hunk_->hunk;
    hunk_->end = line_end(line, had_lf);
    DiffLine& added = hunk.lines.emplace_back();
    if (line == kNoNewlineMarker) {
      MarkerSide side = MarkerSide::Both;
      // The marker is already in the list, so the line it refers to is second from the end; a
      // marker that comes first has none and stays Both.
      if (hunk.lines.size() > 1) {
        DiffLine& before = hunk.lines[hunk.lines.size() - 2];
        // That line was stored with the line feed of the patch text, Lf for "-old"; the marker
        // says the file has none there. After "-old" the side becomes Old, after a context line it
        // stays Both.
        before.ending = LineEnding::NoNewline;
        if (before.kind == LineKind::Removed) side = MarkerSide::Old;
        if (before.kind == LineKind::Added) side = MarkerSide::New;
      }
      added.text = kMarkerText;
      added.ending = LineEnding::NoNewline;
      added.kind = LineKind::NoNewlineMarker;
      added.marker_side = side;
      return;
    }
    std::string_view text = line.substr(1);
    // Only the last line of the output can lack a line feed; a carriage return at its end then
    // stays in the text.
    if (!had_lf) {
      added.ending = LineEnding::NoNewline;
    } else if (text.ends_with('\r')) {
      added.ending = LineEnding::CrLf;
      text.remove_suffix(1);
    } else {
      added.ending = LineEnding::Lf;
    }
    added.text = std::string(text);
    switch (line[0]) {
      case ' ':
        added.kind = LineKind::Context;
        added.old_number = hunk_->old_counter;
        added.new_number = hunk_->new_counter;
        hunk_->old_counter = saturating_next(hunk_->old_counter);
        hunk_->new_counter = saturating_next(hunk_->new_counter);
        break;
      case '+':
        added.kind = LineKind::Added;
        added.new_number = hunk_->new_counter;
        hunk_->new_counter = saturating_next(hunk_->new_counter);
        break;
      default:
        added.kind = LineKind::Removed;
        added.old_number = hunk_->old_counter;
        hunk_->old_counter = saturating_next(hunk_->old_counter);
        break;
    }
  }

  // Expects an open file, which line() has checked, and a line already added to the header text. A
  // line that fits no rule is therefore kept there and is not an error.
  std::expected<void, PatchParseError> header_line(std::string_view line) {
    const KeywordRule* rule = nullptr;
    for (const KeywordRule& candidate : kKeywords) {
      if (line.size() >= candidate.min_length && line.starts_with(candidate.prefix) &&
          (!candidate.exact || line.size() == candidate.prefix.size())) {
        rule = &candidate;
        break;
      }
    }
    if (!rule) return {};
    DiffFile& file = *file_;
    const std::string_view rest = line.substr(rule->prefix.size());
    // Replaces only Modified, so a mode line does not undo Added, Deleted, Renamed or Copied. In
    // the other direction, a rename line after the mode lines turns ModeChanged into Renamed.
    auto mode_changed = [&file] {
      if (file.status == FileStatus::Modified) file.status = FileStatus::ModeChanged;
    };
    switch (rule->keyword) {
      // These name the side that does not exist: an empty or mode-only added or deleted file has
      // no "--- /dev/null" or "+++ /dev/null" line to say so.
      case Keyword::NewFileMode:
        file.new_mode = parse_octal_mode(rest);
        file.old_path.reset();
        file.status = FileStatus::Added;
        break;
      case Keyword::DeletedFileMode:
        file.old_mode = parse_octal_mode(rest);
        file.new_path.reset();
        file.status = FileStatus::Deleted;
        break;
      case Keyword::OldMode:
        file.old_mode = parse_octal_mode(rest);
        mode_changed();
        break;
      case Keyword::NewMode:
        file.new_mode = parse_octal_mode(rest);
        mode_changed();
        break;
      case Keyword::Similarity:
        file.similarity = parse_similarity(rest);
        break;
      case Keyword::RenameFrom:
      case Keyword::RenameTo:
      case Keyword::CopyFrom:
      case Keyword::CopyTo: {
        auto path = extended_header_path(rest);
        if (!path) return std::unexpected(path.error());
        const bool from = rule->keyword == Keyword::RenameFrom || rule->keyword == Keyword::CopyFrom;
        (from ? file.old_path : file.new_path) = std::move(*path);
        const bool rename = rule->keyword == Keyword::RenameFrom || rule->keyword == Keyword::RenameTo;
        file.status = rename ? FileStatus::Renamed : FileStatus::Copied;
        break;
      }
      case Keyword::Index:
        parse_index_line(rest, file);
        break;
      case Keyword::OldMarker:
      case Keyword::NewMarker: {
        const bool old_side = rule->keyword == Keyword::OldMarker;
        // "/dev/null" comes back as an empty optional and so clears the path of that side; the
        // status is left alone.
        auto path = marker_path(rest, old_side ? "a/" : "b/");
        if (!path) return std::unexpected(path.error());
        (old_side ? file.old_path : file.new_path) = std::move(*path);
        break;
      }
      case Keyword::BinaryFiles:
      case Keyword::GitBinaryPatch:
        file.special = SpecialKind{SpecialKind::Binary{std::string(line)}};
        file.status = FileStatus::Binary;
        break;
    }
    return {};
  }

  std::string_view output_;
  const DiffRequest& request_;
  StableHasher request_hash_;
  ParsedPatch parsed_;
  std::optional<DiffFile> file_;
  std::optional<OpenHunk> hunk_;
};

// "Subproject commit X" lines of a gitlink's hunks.
SpecialKind::Submodule submodule_commits(const DiffFile& file) {
  SpecialKind::Submodule submodule;
  for (const DiffHunk& hunk : file.hunks) {
    for (const DiffLine& line : hunk.lines) {
      if (line.text.size() < kSubprojectCommit.size() || !line.text.starts_with(kSubprojectCommit)) continue;
      std::string commit = platform::lossy_utf8(std::string_view(line.text).substr(kSubprojectCommit.size()));
      // "abc-dirty-dirty" becomes "abc". There is one dirty flag for both sides, and a suffix on
      // either sets it.
      while (commit.ends_with(kDirty)) {
        commit.resize(commit.size() - kDirty.size());
        submodule.dirty = true;
      }
      if (line.kind == LineKind::Added) submodule.new_commit = std::move(commit);
      if (line.kind == LineKind::Removed) submodule.old_commit = std::move(commit);
    }
  }
  return submodule;
}

std::expected<void, PatchParseError> finish_hunk(DiffFile* file, DiffHunk&& hunk) {
  if (file == nullptr) return std::unexpected(PatchParseError::HunkBeforeFileHeader);
  file->hunks.push_back(std::move(hunk));
  return {};
}

void finish_file(ParsedPatch& parsed, DiffFile&& file, const StableHasher& request_hash) {
  // A gitlink on either side makes the file a submodule and replaces an earlier special kind,
  // whereas an unsupported mode gives way to one already set.
  if (file.old_mode == kGitlinkMode || file.new_mode == kGitlinkMode) {
    file.status = FileStatus::Submodule;
    file.special = SpecialKind{submodule_commits(file)};
  } else if (file.old_mode && !is_allowed_mode(*file.old_mode)) {
    if (!file.special) file.special = SpecialKind{SpecialKind::UnsupportedMode{*file.old_mode}};
  } else if (file.new_mode && !is_allowed_mode(*file.new_mode)) {
    if (!file.special) file.special = SpecialKind{SpecialKind::UnsupportedMode{*file.new_mode}};
  }
  file.id = file_id(request_hash, file);
  // Hunk ids take the file's final paths, so every id can be computed again from the records.
  for (DiffHunk& hunk : file.hunks) hunk.id = hunk_id(request_hash, file, hunk);
  // The 129th file is dropped here, after its lines have been parsed and its ids computed.
  if (parsed.files.size() >= kMaxPatchFiles) {
    parsed.dropped = true;
    return;
  }
  parsed.files.push_back(std::move(file));
}

}  // namespace

std::expected<ParsedPatch, PatchParseError> parse_patch(std::string_view output, bool cut, const DiffRequest& request) {
  Parser parser(output, request);
  std::size_t pos = 0;
  while (pos < output.size()) {
    // Splits at line feeds only, leaving a carriage return on the line for hunk_line to judge. Two
    // lines "a" and "b" with a line feed only between them give "a" and, if the output is not cut,
    // "b" with had_lf false; a final line feed produces no extra empty line.
    const std::size_t lf = output.find('\n', pos);
    const bool had_lf = lf != std::string_view::npos;
    if (!had_lf && cut) break;  // a partial last line of cut output
    const std::size_t end = had_lf ? lf : output.size();
    if (auto handled = parser.line(output.substr(pos, end - pos), had_lf); !handled) {
      return std::unexpected(handled.error());
    }
    pos = had_lf ? lf + 1 : output.size();
  }
  return std::move(parser).finish();
}

}  // namespace ovix::git::diff
