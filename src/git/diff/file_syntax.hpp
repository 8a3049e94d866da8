#pragma once

// The syntax records a diff file carries once its syntax was prepared: the highlight spans of a
// line, the line table of a whole side, and why a side was not highlighted.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "git/diff/language.hpp"
#include "git/diff/shared_value.hpp"

namespace ovix::git::diff {

// One highlight span of one line: a capture name over [start, end) of the line's text.
struct LineSpan {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// How a line ends, in a patch or in a whole side.
enum class LineEnding : std::uint8_t {
  Lf,         // a line feed alone
  CrLf,       // a carriage return and a line feed
  NoNewline,  // no terminator
};

// One line of a side's line table: its spans relative to `start`, and its bytes [start, end) in
// the content, terminator excluded.
struct LineEntry {
  std::vector<LineSpan> spans;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  LineEnding ending = LineEnding::Lf;

  friend bool operator==(const LineEntry&, const LineEntry&) = default;
};

// One whole side of a file as the whole-file view draws it.
struct SyntaxSide {
  // The whole text split into lines; the content is shared with the content store, not copied.
  struct Lines {
    SharedBytes content;
    std::shared_ptr<const std::vector<LineEntry>> lines;
    friend bool operator==(const Lines& a, const Lines& b) {
      return shared_values_equal(a.content, b.content) && shared_values_equal(a.lines, b.lines);
    }
  };
  // The side does not exist (an added or deleted file).
  struct Absent {
    friend bool operator==(const Absent&, const Absent&) = default;
  };
  // The content exceeded the acquisition limit.
  struct TooLarge {
    std::uint64_t limit = 0;
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
  };
  // The text has more lines than the line table holds.
  struct TooManyLines {
    std::uint64_t limit = 0;
    friend bool operator==(const TooManyLines&, const TooManyLines&) = default;
  };
  // The content is not available; the message says why.
  struct Unavailable {
    std::string message;
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  std::variant<Lines, Absent, TooLarge, TooManyLines, Unavailable> value;

  enum class Kind : std::uint8_t { Lines, Absent, TooLarge, TooManyLines, Unavailable };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const SyntaxSide&, const SyntaxSide&) = default;
};

// The old and the new side of a file.
struct SyntaxSides {
  SyntaxSide old_side;
  SyntaxSide new_side;

  friend bool operator==(const SyntaxSides&, const SyntaxSides&) = default;
};

// One reason a side was not highlighted from its content.
struct SyntaxNotice {
  struct NoLanguage {
    friend bool operator==(const NoLanguage&, const NoLanguage&) = default;
  };
  struct OldSideUnavailable {
    friend bool operator==(const OldSideUnavailable&, const OldSideUnavailable&) = default;
  };
  struct NewSideUnavailable {
    friend bool operator==(const NewSideUnavailable&, const NewSideUnavailable&) = default;
  };
  struct SideTooLarge {
    std::uint64_t limit = 0;
    friend bool operator==(const SideTooLarge&, const SideTooLarge&) = default;
  };
  struct NotUtf8 {
    friend bool operator==(const NotUtf8&, const NotUtf8&) = default;
  };
  // Highlighting failed; the failure's display text.
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<NoLanguage, OldSideUnavailable, NewSideUnavailable, SideTooLarge, NotUtf8, Failed> value;

  enum class Kind : std::uint8_t { NoLanguage, OldSideUnavailable, NewSideUnavailable, SideTooLarge, NotUtf8, Failed };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const SyntaxNotice&, const SyntaxNotice&) = default;
};

// How far a file's syntax got.
struct FileSyntaxStatus {
  // Every file starts here.
  struct NotPrepared {
    friend bool operator==(const NotPrepared&, const NotPrepared&) = default;
  };
  // At least one side was highlighted, none through its patch lines.
  struct Highlighted {
    Language language = Language::Rust;
    friend bool operator==(const Highlighted&, const Highlighted&) = default;
  };
  // At least one side was highlighted through its joined patch lines.
  struct HighlightedFromPatch {
    Language language = Language::Rust;
    friend bool operator==(const HighlightedFromPatch&, const HighlightedFromPatch&) = default;
  };
  // No side was highlighted.
  struct Unhighlighted {
    std::vector<SyntaxNotice> notices;
    friend bool operator==(const Unhighlighted&, const Unhighlighted&) = default;
  };

  std::variant<NotPrepared, Highlighted, HighlightedFromPatch, Unhighlighted> value;

  enum class Kind : std::uint8_t { NotPrepared, Highlighted, HighlightedFromPatch, Unhighlighted };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const FileSyntaxStatus&, const FileSyntaxStatus&) = default;
};

}  // namespace ovix::git::diff
