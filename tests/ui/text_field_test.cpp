// Text fields: wrapping by clusters and display width, the cursor's row and column, scrolling and
// the terminal cursor.
#include "ui/text_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/frame_capture.hpp"
#include "tui/buffer.hpp"
#include "tui/terminal.hpp"

namespace ovix::ui {
namespace {

// Turns each layout row back into text. A row names its source line by index, and begin and end
// are byte offsets into that line, so trailing spaces kept by the wrapping show up in the
// comparison.
std::vector<std::string> row_texts(const std::vector<std::string>& lines, const FieldLayout& layout) {
  std::vector<std::string> out;
  for (const auto& row : layout.rows) out.push_back(lines[row.line].substr(row.begin, row.end - row.begin));
  return out;
}

TEST(TextField, RowsAndCursor) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;
    // The column counts code points within the line, while the width counts screen columns.
    std::size_t line, column, width;
    std::vector<std::string> rows;
    // The expected cursor is in screen columns within its row. In "abcdefgh" at width 5, column 8
    // is row 1, column 3; the emoji after "abcd" is one code point but moves the cursor by 2.
    std::size_t cursor_row, cursor_column;
  };
  const std::vector<Case> cases = {
      {"three words at width 10: the first two rows end in their space", {"aaaaa bbbbb ccccc"}, 0, 0, 10,
       {"aaaaa ", "bbbbb ", "ccccc"}, 0, 0},
      {"no whitespace: cut at the width", {"abcdefgh"}, 0, 8, 5, {"abcde", "fgh"}, 1, 3},
      {"cursor after a full row gets an empty row", {"abcde"}, 0, 5, 5, {"abcde", ""}, 1, 0},
      {"a column past the end is the end", {"abc"}, 0, 99, 5, {"abc"}, 0, 3},
      {"an empty line is one empty row", {"", "x"}, 1, 1, 5, {"", "x"}, 1, 1},
      {"a combining sequence stays whole; the column counts code points, the screen its width",
       {"ae\u0301bc"}, 0, 3, 3, {"ae\u0301b", "c"}, 0, 2},
      {"a wide emoji never splits and does not fit after four columns", {"abcd\U0001F680"}, 0, 5, 5,
       {"abcd", "\U0001F680"}, 1, 2},
      {"a cluster wider than the row forms a row by itself", {"\U0001F680x"}, 0, 0, 1, {"\U0001F680", "x"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldLayout layout = layout_text_field(c.lines, c.line, c.column, c.width);
    EXPECT_EQ(row_texts(c.lines, layout), c.rows);
    EXPECT_EQ(layout.cursor_row, c.cursor_row);
    EXPECT_EQ(layout.cursor_column, c.cursor_column);
  }
}

// What a drawn field leaves behind: its rows as text, and the terminal cursor, which is empty when
// the field did not place one.
struct Drawn {
  std::vector<std::string> rows;
  std::optional<tui::Position> cursor;
};

Drawn draw(const TextFieldView& view, tui::Size size) {
  tui::Buffer buf(tui::Rect{0, 0, size.width, size.height});
  tui::Frame frame(buf);
  render_text_field(frame, view, theme::Theme{});
  // The cursor must be read after render_text_field, since the field sets it on the frame while
  // drawing.
  Drawn out{{}, frame.cursor()};
  for (std::uint16_t y = 0; y < size.height; ++y) out.rows.push_back(test::trimmed_row(buf, y));
  return out;
}

TEST(TextField, ScrollsOnlyWhenActiveAndPlacesTheCursor) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back("line" + std::to_string(i));
  const auto dashes = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\u2500";
    return out;
  };
  // Pads by byte count, so the text must be ASCII and at most 18 long; a longer one would wrap the
  // unsigned subtraction.
  const auto row = [](const std::string& text) { return "\u2502" + text + std::string(18 - text.size(), ' ') + "\u2502"; };
  TextFieldView view{lines, 9, 2, true, "Body", {0, 0, 20, 5}};
  const auto active = draw(view, {20, 5});
  EXPECT_EQ(active.rows[0], "\u256d Body \u00b7 active " + dashes(3) + "\u256e");
  EXPECT_EQ(active.rows[1], row("line7"));
  EXPECT_EQ(active.rows[3], row("line9"));
  ASSERT_TRUE(active.cursor);
  EXPECT_EQ(active.cursor->x, 3);
  EXPECT_EQ(active.cursor->y, 3);

  view.active = false;
  const auto inactive = draw(view, {20, 5});
  EXPECT_EQ(inactive.rows[0], "\u256d Body " + dashes(12) + "\u256e");
  EXPECT_EQ(inactive.rows[1], row("line0"));
  EXPECT_EQ(inactive.rows[3], row("line2"));
  EXPECT_FALSE(inactive.cursor);

  // A 2x2 box is borders only and never places the cursor.
  const auto tiny = draw(TextFieldView{{"abc"}, 0, 0, true, "T", {0, 0, 2, 2}}, {2, 2});
  EXPECT_EQ(tiny.rows[1], "\u2570\u256f");
  EXPECT_FALSE(tiny.cursor);
}

}  // namespace
}  // namespace ovix::ui
