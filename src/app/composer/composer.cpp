/*
 * Applies one editing command at a time to the active field of a commit-message editor. Each call
 * clears the half-typed two-key prefixes that the command does not continue, clamps the cursor,
 * and decodes the current line into characters. Edits within a line change that decoded copy and
 * write it back, while joining, opening and deleting whole lines work on the stored list directly.
 * The result tells the caller whether the command was handled. Mode, active field and prefix flags
 * persist between calls, so the same command can act differently depending on what came before.
 */
#include "app/composer/composer.hpp"

#include <algorithm>
#include <string>
#include <unictype.h>

#include "platform/utf8.hpp"

namespace ovix::app::composer {

namespace {

// A line as scalar values, so that columns index characters; decoded and encoded around each edit.
std::u32string decode(const std::string& line) {
  // Undecodable input becomes U+FFFD, so editing such a line stores the replacement character in
  // place of the original bytes. The loop ends only because decode_utf8 advances pos.
  std::u32string out;
  std::size_t pos = 0;
  while (pos < line.size()) out.push_back(platform::decode_utf8(line, pos).value_or(U'\uFFFD'));
  return out;
}

std::string encode(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) platform::append_utf8(out, c);
  return out;
}

std::size_t length(const std::string& line) { return decode(line).size(); }

// Word motions know two classes: letters and digits, and everything else.
bool is_word(char32_t c) { return uc_is_alnum(static_cast<ucs4_t>(c)); }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool is_scalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// No wanted column is remembered: moving from column 10 through a 3-character line leaves the
// cursor at column 3 on the longer line after it.
void move_row(TextField& field, std::size_t row) {
  field.row = row;
  field.column = std::min(field.column, length(field.lines[row]));
}

// Skips the rest of the run under the cursor, then any non-word characters. In "foo, bar", column
// 0 goes to 3 and then 5, the "b". With no further word on the line, the cursor goes to column 0
// of the next line, whatever stands there, or to the end of the last line.
void next_word(TextField& field) {
  const std::u32string line = decode(field.lines[field.row]);
  std::size_t col = field.column;
  if (col < line.size()) {
    const bool word = is_word(line[col]);
    while (col < line.size() && is_word(line[col]) == word) ++col;
    while (col < line.size() && !is_word(line[col])) ++col;
    if (col < line.size()) {
      field.column = col;
      return;
    }
  }
  if (field.row + 1 < field.lines.size()) {
    field.row += 1;
    field.column = 0;
  } else {
    field.column = line.size();
  }
}

// From column 0 it first steps to the end of the line above, then walks back over non-word
// characters and the word before them. In "foo, bar", column 8 goes to 5, and from there to 0. At
// most one line break is crossed per call.
void previous_word(TextField& field) {
  if (field.column == 0 && field.row > 0) {
    field.row -= 1;
    field.column = length(field.lines[field.row]);
  }
  const std::u32string line = decode(field.lines[field.row]);
  std::size_t col = std::min(field.column, line.size());
  while (col > 0 && !is_word(line[col - 1])) --col;
  while (col > 0 && is_word(line[col - 1])) --col;
  field.column = col;
}

void move(TextField& field, ComposerMotion motion) {
  const std::size_t last = field.lines.size() - 1;
  switch (motion) {
    // Rows and columns are unsigned, so leftward and upward moves test before subtracting; row 3
    // minus 10 would wrap to a huge index.
    case ComposerMotion::Left: field.column = field.column == 0 ? 0 : field.column - 1; break;
    case ComposerMotion::Right: field.column = std::min(field.column + 1, length(field.lines[field.row])); break;
    case ComposerMotion::Down: move_row(field, std::min(field.row + 1, last)); break;
    case ComposerMotion::Up: move_row(field, field.row == 0 ? 0 : field.row - 1); break;
    case ComposerMotion::TenLinesDown: move_row(field, std::min(field.row + 10, last)); break;
    case ComposerMotion::TenLinesUp: move_row(field, field.row < 10 ? 0 : field.row - 10); break;
    case ComposerMotion::LineStart: field.column = 0; break;
    case ComposerMotion::LineEnd: field.column = length(field.lines[field.row]); break;
    case ComposerMotion::FirstLineStart: field.row = 0; field.column = 0; break;
    case ComposerMotion::LastLineEnd:
      field.row = last;
      field.column = length(field.lines[last]);
      break;
    case ComposerMotion::NextWord: next_word(field); break;
    case ComposerMotion::PreviousWord: previous_word(field); break;
  }
}

}  // namespace

bool Composer::apply(const ComposerCommand& command) {
  const ComposerOperation op = command.operation;
  if (op != ComposerOperation::DeleteLinePrefix) pending_d = false;
  if (op != ComposerOperation::FirstLinePrefix) pending_g = false;

  TextField& field = active_field();
  // The stored column never passes the line's end; clamp anyway so a stale value cannot index out.
  field.row = std::min(field.row, field.lines.size() - 1);
  std::u32string line = decode(field.lines[field.row]);
  field.column = std::min(field.column, line.size());
  // Writes to whatever field.row is at the time of the call, so it must run before the row
  // changes.
  const auto store = [&] { field.lines[field.row] = encode(line); };
  const bool in_title = active == ComposerField::Title;

  switch (op) {
    case ComposerOperation::EnterInsert: {
      if (insert) return false;
      // The parameter is a raw byte; an unknown value returns before insert mode is switched on.
      switch (static_cast<ComposerInsertAt>(command.parameter)) {
        case ComposerInsertAt::Cursor: break;
        case ComposerInsertAt::AfterCursor: field.column = std::min(field.column + 1, line.size()); break;
        case ComposerInsertAt::LineStart: field.column = 0; break;
        case ComposerInsertAt::LineEnd: field.column = line.size(); break;
        default: return false;
      }
      insert = true;
      return true;
    }
    case ComposerOperation::LeaveInsert:
      if (!insert) return false;
      insert = false;
      return true;
    case ComposerOperation::Move:
      // TenLinesDown has the highest motion value, 11, so this bound rejects every byte that names
      // no motion.
      if (command.parameter > static_cast<std::uint8_t>(ComposerMotion::TenLinesDown)) return false;
      move(field, static_cast<ComposerMotion>(command.parameter));
      return true;
    case ComposerOperation::FirstLinePrefix:
      if (insert) return false;
      if (pending_g) {
        pending_g = false;
        field.row = 0;
        field.column = 0;
      } else {
        pending_g = true;
      }
      return true;
    case ComposerOperation::InsertChar: {
      const auto c = static_cast<char32_t>(command.character);
      // Line feed counts as a control character, so typing can never put a line break inside a
      // stored line.
      if (!insert || is_control(c) || !is_scalar(c)) return false;
      line.insert(field.column, 1, c);
      store();
      field.column += 1;
      return true;
    }
    case ComposerOperation::SplitLine: {
      if (!insert) return false;
      // The title stays a single line: the command moves to the body, whose cursor is left where
      // it was.
      if (in_title) {
        active = ComposerField::Body;
        return true;
      }
      // The tail is copied before the line is cut. Splitting "abcd" at column 2 leaves "ab" and
      // puts "cd" on the next row.
      const std::u32string rest = line.substr(field.column);
      line.resize(field.column);
      store();
      field.lines.insert(field.lines.begin() + static_cast<std::ptrdiff_t>(field.row) + 1, encode(rest));
      field.row += 1;
      field.column = 0;
      return true;
    }
    case ComposerOperation::DeleteBackward: {
      if (!insert) return false;
      if (field.column > 0) {
        line.erase(field.column - 1, 1);
        store();
        field.column -= 1;
        return true;
      }
      if (field.row == 0) return false;
      // Measured before the join, because this is where the cursor lands: joining "cd" onto "ab"
      // puts it at column 2.
      const std::size_t previous = length(field.lines[field.row - 1]);
      field.lines[field.row - 1] += field.lines[field.row];
      field.lines.erase(field.lines.begin() + static_cast<std::ptrdiff_t>(field.row));
      field.row -= 1;
      field.column = previous;
      return true;
    }
    case ComposerOperation::DeleteForward:
      // Works in both modes but never pulls up the following line; at the line's end it is
      // unhandled.
      if (field.column >= line.size()) return false;
      line.erase(field.column, 1);
      store();
      return true;
    case ComposerOperation::DeleteToLineEnd:
      if (insert || field.column >= line.size()) return false;
      line.resize(field.column);
      store();
      return true;
    case ComposerOperation::DeleteLinePrefix:
      if (insert) return false;
      if (!pending_d) {
        pending_d = true;
        return true;
      }
      pending_d = false;
      // The only line is emptied rather than erased, since the cursor code relies on the list
      // having at least one line.
      if (field.lines.size() == 1) {
        // Emptying an empty only line changes nothing, so it counts as unhandled.
        if (line.empty()) return false;
        field.lines[0].clear();
        field.column = 0;
        return true;
      }
      field.lines.erase(field.lines.begin() + static_cast<std::ptrdiff_t>(field.row));
      // Deleting row 2 of three lines leaves two, so the cursor falls back to row 1, with its
      // column clamped to that line.
      move_row(field, std::min(field.row, field.lines.size() - 1));
      return true;
    case ComposerOperation::OpenLineBelow:
    case ComposerOperation::OpenLineAbove: {
      if (insert) return false;
      if (in_title) {
        active = ComposerField::Body;
        insert = true;
        return true;
      }
      // Opening above reuses the current index, which pushes the current line down; opening below
      // takes the index after it.
      const std::size_t at = op == ComposerOperation::OpenLineBelow ? field.row + 1 : field.row;
      field.lines.insert(field.lines.begin() + static_cast<std::ptrdiff_t>(at), std::string());
      field.row = at;
      field.column = 0;
      insert = true;
      return true;
    }
    case ComposerOperation::SwitchField:
    case ComposerOperation::Submit:
    case ComposerOperation::Cancel: return false;
  }
  return false;
}

}  // namespace ovix::app::composer
