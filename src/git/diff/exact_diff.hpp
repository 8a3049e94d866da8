#pragma once

// An exact diff: everything known about one DiffRequest after acquisition. Every file, hunk and
// line exactly as Git wrote it, the whole old and new contents of each file, what was cut off and,
// for worktree and index diffs, the identity the patch was taken against. Nothing a user acts on
// is ever re-derived from the screen: hunks are found again by their ids.
//
// Byte strings are raw bytes as Git printed them; paths were valid UTF-8 when parsed; object ids
// are hexadecimal text. Syntax preparation later fills `syntax`, `syntax_state`, `language` and
// the spans of lines, and the intra-line pass fills the ranges; nothing else changes afterwards.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "git/diff/diff_request.hpp"
#include "git/diff/file_syntax.hpp"
#include "git/diff/language.hpp"
#include "git/diff/shared_value.hpp"
#include "git/identity/index_identity.hpp"

namespace ovix::git::diff {

// A byte range [start, end) of a line's text.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class LineKind : std::uint8_t {
  Context,          // prefix space
  Added,            // prefix "+"
  Removed,          // prefix "-"
  NoNewlineMarker,  // "\ No newline at end of file"
};

// Which side of a no-newline marker lacks the final newline.
enum class MarkerSide : std::uint8_t { Old, New, Both };

struct DiffLine {
  // Without prefix and terminator; a marker's text is "No newline at end of file".
  std::string text;
  std::vector<LineSpan> spans;
  std::vector<ByteRange> ranges;  // changed bytes against the line it replaced or was replaced by
  std::optional<std::uint32_t> old_number;
  std::optional<std::uint32_t> new_number;
  LineEnding ending = LineEnding::Lf;
  LineKind kind = LineKind::Context;
  std::optional<MarkerSide> marker_side;  // on markers only

  friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

struct DiffHunk {
  std::string header;  // the whole "@@ ... @@ heading" line without its line feed
  std::vector<DiffLine> lines;
  std::string patch;  // header and lines exactly as received, each with its line feed if it had one
  std::uint64_t id = 0;
  std::uint32_t old_start = 0;
  std::uint32_t old_count = 0;  // 1 when the header omits it
  std::uint32_t new_start = 0;
  std::uint32_t new_count = 0;
  // Acquired with whitespace ignored: it describes a filtered patch and is never applied.
  bool ignore_whitespace = false;

  friend bool operator==(const DiffHunk&, const DiffHunk&) = default;
};

enum class FileStatus : std::uint8_t { Modified, Added, Deleted, Renamed, Copied, ModeChanged, Binary, Submodule };

// "modified", "added", "deleted", "renamed", "copied", "mode changed", "binary", "submodule".
std::string_view status_word(FileStatus status);

// Why a file has no ordinary text hunks.
struct SpecialKind {
  // Git printed no text hunks; the whole "Binary files ..." or "GIT binary patch" line.
  struct Binary {
    std::string line;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  // A gitlink; commit ids from its "Subproject commit" lines, dirty when one ended in "-dirty".
  struct Submodule {
    std::optional<std::string> old_commit;
    std::optional<std::string> new_commit;
    bool dirty = false;
    friend bool operator==(const Submodule&, const Submodule&) = default;
  };
  // A combined merge diff, shown as metadata only.
  struct CombinedMerge {
    friend bool operator==(const CombinedMerge&, const CombinedMerge&) = default;
  };
  // A mode other than a regular file, an executable or a symbolic link: review only.
  struct UnsupportedMode {
    std::uint32_t mode = 0;
    friend bool operator==(const UnsupportedMode&, const UnsupportedMode&) = default;
  };

  std::variant<Binary, Submodule, CombinedMerge, UnsupportedMode> value;

  enum class Kind : std::uint8_t { Binary, Submodule, CombinedMerge, UnsupportedMode };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const SpecialKind&, const SpecialKind&) = default;
};

struct DiffFile {
  std::optional<SyntaxSides> syntax;  // absent until syntax preparation
  std::vector<DiffHunk> hunks;
  // The opening "diff --git" (or "--cc", "--combined") line and every later line of the file that
  // was neither a hunk header nor a hunk line, each with its line feed if it had one.
  std::string header;
  std::optional<std::filesystem::path> old_path;  // none: the old side does not exist
  std::optional<std::filesystem::path> new_path;  // none: the new side does not exist
  std::optional<std::string> old_id;              // from the "index " line, as written
  std::optional<std::string> new_id;
  FileSyntaxStatus syntax_state;
  std::optional<SpecialKind> special;
  std::optional<std::uint32_t> old_mode;
  std::optional<std::uint32_t> new_mode;
  std::uint64_t id = 0;
  std::optional<std::uint8_t> similarity;  // percent
  FileStatus status = FileStatus::Modified;
  std::optional<Language> language;

  friend bool operator==(const DiffFile&, const DiffFile&) = default;
};

// Something acquisition cut off; at most one of each kind per diff, the patch first.
struct TruncationNotice {
  enum class Kind : std::uint8_t {
    PatchTruncated,     // the diff output hit its byte limit; the value is that limit
    FileListTruncated,  // the patch held more files than are kept; the value is that count
  };
  Kind kind = Kind::PatchTruncated;
  std::uint64_t value = 0;

  friend bool operator==(const TruncationNotice&, const TruncationNotice&) = default;
};

// The whole content of one side of one file.
struct ContentState {
  // The object or path does not exist there, or a stash target has no base commit.
  struct Missing {
    friend bool operator==(const Missing&, const Missing&) = default;
  };
  // Acquiring this side failed; "cancelled" for a cancelled Git run.
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };
  // Whole contents are not acquired for this kind of file (binary, combined merge).
  struct UnavailableForTarget {
    friend bool operator==(const UnavailableForTarget&, const UnavailableForTarget&) = default;
  };
  struct Text {
    SharedBytes bytes;
    friend bool operator==(const Text& a, const Text& b) { return shared_values_equal(a.bytes, b.bytes); }
  };
  // The side does not exist in this diff (old side of an added file, new side of a deleted one).
  struct Absent {
    friend bool operator==(const Absent&, const Absent&) = default;
  };
  // The content exceeds the acquisition limit; the value is that limit.
  struct TooLarge {
    std::uint64_t limit = 0;
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
  };

  std::variant<Missing, Error, UnavailableForTarget, Text, Absent, TooLarge> value;

  enum class Kind : std::uint8_t { Missing, Error, UnavailableForTarget, Text, Absent, TooLarge };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const ContentState&, const ContentState&) = default;
};

// The two sides of the file at the same index of the diff; `file_id` repeats that file's id.
struct FileContents {
  ContentState old_side;
  ContentState new_side;
  std::uint64_t file_id = 0;

  friend bool operator==(const FileContents&, const FileContents&) = default;
};

struct ExactDiff {
  DiffRequest request;
  std::vector<DiffFile> files;  // in patch order
  std::vector<TruncationNotice> notices;
  // Worktree and index targets acquired without ignoring whitespace: the identity read after
  // acquisition, equal to the one read before it.
  std::optional<identity::IndexIdentity> identity;
  SharedBytes patch;                   // Git's whole standard output as received
  std::vector<FileContents> contents;  // one per file, same order

  friend bool operator==(const ExactDiff& a, const ExactDiff& b) {
    return a.request == b.request && a.files == b.files && a.notices == b.notices && a.identity == b.identity &&
           shared_values_equal(a.patch, b.patch) && a.contents == b.contents;
  }
};

}  // namespace ovix::git::diff
