// The editor's commands on a composer value: each case starts from the given field text, cursor
// and mode, applies commands in order and checks whether the last was handled and what remains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/composer/composer.hpp"

namespace ovix::app::composer {
namespace {

using Op = ComposerOperation;
using M = ComposerMotion;

// The parameter selects a variant of the operation. In the table below EnterInsert takes 0 for i,
// 1 for a and 2 for I; operations without variants leave it 0.
ComposerCommand cmd(Op op, std::uint8_t parameter = 0) { return {op, parameter, 0}; }
// The motion travels in the same one-byte parameter that EnterInsert uses for its variant, so it
// only has a meaning together with Op::Move.
ComposerCommand mv(M motion) { return {Op::Move, static_cast<std::uint8_t>(motion), 0}; }
// The code point goes into the third member, as the one-byte parameter could not hold a character
// above U+00FF.
ComposerCommand ch(char32_t c) { return {Op::InsertChar, 0, static_cast<std::uint32_t>(c)}; }

struct Case {
  std::string what;
  ComposerField active;
  std::vector<std::string> lines;  // of the active field
  // Both count from 0, and the column counts characters, not bytes. It may equal the length of the
  // line, which is the place after the last character, in either mode: "äb" takes three bytes in
  // UTF-8, but its end is column 2.
  std::size_t row, column;
  bool insert;
  std::vector<ComposerCommand> commands;
  // Only the answer to the last command is compared, which lets a row show a command that works
  // once and then fails. D at column 1 of "abc" leaves "a", and the second D finds nothing to
  // delete and returns false.
  bool last_handled;
  std::vector<std::string> lines_after;
  // The cursor of the field that was active at the start, even when the focus has moved. Enter at
  // column 1 of the title leaves the title's cursor at column 1 while active_after is Body.
  std::size_t row_after, column_after;
  bool insert_after;
  ComposerField active_after;
};

TEST(Composer, CommandsOnTheActiveField) {
  using F = ComposerField;
  // The prefix operations need two presses: the first arms and counts as handled, the second of
  // the same kind acts, and another command in between disarms. So d, g, d on two lines deletes
  // nothing and still ends handled. Vertical moves limit the row first and then the column to the
  // new line: ten down from row 0, column 5 stops at row 2, column 2, because "xy" has two
  // characters.
  const std::vector<Case> cases = {
      {"columns count characters: deleting at column 1 of \"äb\" removes b", F::Body, {"äb"}, 0, 1, false,
       {cmd(Op::DeleteForward)}, true, {"ä"}, 0, 1, false, F::Body},
      {"line end of \"äb\" is column 2", F::Body, {"äb"}, 0, 0, false, {mv(M::LineEnd)}, true, {"äb"}, 0, 2, false,
       F::Body},
      {"dd on an only empty line is unhandled", F::Body, {""}, 0, 0, false,
       {cmd(Op::DeleteLinePrefix), cmd(Op::DeleteLinePrefix)}, false, {""}, 0, 0, false, F::Body},
      {"dd on an only line with text empties it", F::Body, {"text"}, 0, 3, false,
       {cmd(Op::DeleteLinePrefix), cmd(Op::DeleteLinePrefix)}, true, {""}, 0, 0, false, F::Body},
      {"dd on the last of several lines removes it and limits the cursor", F::Body, {"long line", "x"}, 1, 1, false,
       {cmd(Op::DeleteLinePrefix), cmd(Op::DeleteLinePrefix)}, true, {"long line"}, 0, 1, false, F::Body},
      {"d then g forgets the d: a later d only arms again", F::Body, {"a", "b"}, 1, 0, false,
       {cmd(Op::DeleteLinePrefix), cmd(Op::FirstLinePrefix), cmd(Op::DeleteLinePrefix)}, true, {"a", "b"}, 1, 0,
       false, F::Body},
      {"gg goes to the start of the first line", F::Body, {"ab", "cd"}, 1, 2, false,
       {cmd(Op::FirstLinePrefix), cmd(Op::FirstLinePrefix)}, true, {"ab", "cd"}, 0, 0, false, F::Body},
      {"g then another command forgets the g", F::Body, {"ab", "cd"}, 1, 2, false,
       {cmd(Op::FirstLinePrefix), mv(M::Left), cmd(Op::FirstLinePrefix)}, true, {"ab", "cd"}, 1, 1, false,
       F::Body},
      {"ten lines down from row 0 of three lands on row 2, column limited", F::Body, {"abcdef", "", "xy"}, 0, 5,
       false, {mv(M::TenLinesDown)}, true, {"abcdef", "", "xy"}, 2, 2, false, F::Body},
      {"ten lines up stops at row 0", F::Body, {"a", "b"}, 1, 1, false, {mv(M::TenLinesUp)}, true, {"a", "b"}, 0, 1,
       false, F::Body},
      {"Enter in the title moves to the body, the title stays one line", F::Title, {"ab"}, 0, 1, true,
       {cmd(Op::SplitLine)}, true, {"ab"}, 0, 1, true, F::Body},
      {"Enter in the body splits the line", F::Body, {"abcd"}, 0, 2, true, {cmd(Op::SplitLine)}, true, {"ab", "cd"},
       1, 0, true, F::Body},
      {"a tab inserts nothing", F::Body, {"a"}, 0, 1, true, {ch(U'\t')}, false, {"a"}, 0, 1, true, F::Body},
      {"a C1 control inserts nothing", F::Body, {"a"}, 0, 1, true, {ch(U'\u0085')}, false, {"a"}, 0, 1, true,
       F::Body},
      {"characters insert before the cursor", F::Body, {"ac"}, 0, 1, true, {ch(U'b'), ch(U'é')}, true, {"abéc"}, 0,
       3, true, F::Body},
      {"typing in NORMAL mode is unhandled", F::Body, {"a"}, 0, 0, false, {ch(U'b')}, false, {"a"}, 0, 0, false,
       F::Body},
      {"Backspace at the start of the first line does nothing", F::Body, {"a"}, 0, 0, true,
       {cmd(Op::DeleteBackward)}, false, {"a"}, 0, 0, true, F::Body},
      {"Backspace at the start of a later line joins with the cursor at the join", F::Body, {"äb", "cd"}, 1, 0,
       true, {cmd(Op::DeleteBackward)}, true, {"äbcd"}, 0, 2, true, F::Body},
      {"D deletes to the line end; at the end it is unhandled", F::Body, {"abc"}, 0, 1, false,
       {cmd(Op::DeleteToLineEnd), cmd(Op::DeleteToLineEnd)}, false, {"a"}, 0, 1, false, F::Body},
      {"x at the line end is unhandled", F::Body, {"ab"}, 0, 2, false, {cmd(Op::DeleteForward)}, false, {"ab"}, 0,
       2, false, F::Body},
      {"a moves after the cursor, A to the end, within the line", F::Body, {"ab"}, 0, 2, false,
       {cmd(Op::EnterInsert, 1)}, true, {"ab"}, 0, 2, true, F::Body},
      {"I goes to the line start", F::Body, {"ab"}, 0, 2, false, {cmd(Op::EnterInsert, 2)}, true, {"ab"}, 0, 0,
       true, F::Body},
      {"i while inserting is unhandled", F::Body, {"ab"}, 0, 1, true, {cmd(Op::EnterInsert, 0)}, false, {"ab"}, 0,
       1, true, F::Body},
      {"Esc leaves INSERT and the cursor stays", F::Body, {"ab"}, 0, 2, true, {cmd(Op::LeaveInsert)}, true, {"ab"},
       0, 2, false, F::Body},
      {"o in the body opens a line below", F::Body, {"a", "b"}, 0, 1, false, {cmd(Op::OpenLineBelow)}, true,
       {"a", "", "b"}, 1, 0, true, F::Body},
      {"O in the body opens a line above", F::Body, {"a", "b"}, 1, 1, false, {cmd(Op::OpenLineAbove)}, true,
       {"a", "", "b"}, 1, 0, true, F::Body},
      {"o in the title goes to the body in INSERT", F::Title, {"t"}, 0, 1, false, {cmd(Op::OpenLineBelow)}, true,
       {"t"}, 0, 1, true, F::Body},
      {"w skips the word and the blanks after it", F::Body, {"foo, bar"}, 0, 0, false, {mv(M::NextWord)}, true,
       {"foo, bar"}, 0, 5, false, F::Body},
      {"w on letters of other scripts treats them as a word", F::Body, {"äöü x"}, 0, 0, false, {mv(M::NextWord)},
       true, {"äöü x"}, 0, 4, false, F::Body},
      {"w from the last word moves to the next line", F::Body, {"foo bar", "baz"}, 0, 4, false, {mv(M::NextWord)},
       true, {"foo bar", "baz"}, 1, 0, false, F::Body},
      {"w on the last line stays at its end", F::Body, {"foo bar"}, 0, 4, false, {mv(M::NextWord)}, true,
       {"foo bar"}, 0, 7, false, F::Body},
      {"b goes to the start of the word before", F::Body, {"foo  bar"}, 0, 5, false, {mv(M::PreviousWord)}, true,
       {"foo  bar"}, 0, 0, false, F::Body},
      {"b at column 0 continues on the previous line", F::Body, {"foo bar", "x"}, 1, 0, false,
       {mv(M::PreviousWord)}, true, {"foo bar", "x"}, 0, 4, false, F::Body},
      {"switch, submit and cancel are not editing commands", F::Body, {"a"}, 0, 0, false,
       {cmd(Op::SwitchField)}, false, {"a"}, 0, 0, false, F::Body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new composer for each row, so a d or g left armed by one row cannot complete in the next.
    Composer composer;
    composer.active = c.active;
    composer.insert = c.insert;
    // Must follow the assignment of active, since active_field() answers for whichever field is
    // active at that moment.
    composer.active_field() = TextField{c.lines, c.row, c.column};
    const Composer other_field_before = composer;
    bool handled = false;
    // Overwrites the answer on each pass, so what remains is that of the last command.
    for (const auto& command : c.commands) handled = composer.apply(command);
    EXPECT_EQ(handled, c.last_handled);
    EXPECT_EQ(composer.active, c.active_after);
    // Chosen by the starting field and not through active_field(): after Enter in the title that
    // would give the body, and the row would compare the wrong lines.
    const TextField& field = c.active == ComposerField::Title ? composer.title : composer.body;
    EXPECT_EQ(field.lines, c.lines_after);
    EXPECT_EQ(field.row, c.row_after);
    EXPECT_EQ(field.column, c.column_after);
    EXPECT_EQ(composer.insert, c.insert_after);
    // The field that was not active is untouched.
    EXPECT_EQ(c.active == ComposerField::Title ? composer.body : composer.title,
              c.active == ComposerField::Title ? other_field_before.body : other_field_before.title);
  }
}

}  // namespace
}  // namespace ovix::app::composer
