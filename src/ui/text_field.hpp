#pragma once

// An editable multi-line text in a rounded, titled box: lines wrapped to the box by grapheme
// clusters and display width, the cursor's row kept in view, and the terminal cursor placed on
// the insertion point while the field has the keyboard.

#include <cstddef>
#include <string>
#include <vector>

#include "theme/theme.hpp"
#include "tui/rect.hpp"
#include "tui/terminal.hpp"

namespace ovix::ui {

struct TextFieldView {
  std::vector<std::string> lines;  // without terminators
  std::size_t cursor_line = 0;
  std::size_t cursor_column = 0;  // in scalar values; past the end means the end
  bool active = false;
  std::string title;
  tui::Rect area;
};

// One visual row: a byte range of its line.
struct FieldRow {
  std::size_t line = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const FieldRow&, const FieldRow&) = default;
};

// The rows of the lines at width `width`, with the cursor's row and display column; an empty row
// follows a full row when the cursor stands after it.
struct FieldLayout {
  std::vector<FieldRow> rows;
  std::size_t cursor_row = 0;
  std::size_t cursor_column = 0;
};
FieldLayout layout_text_field(const std::vector<std::string>& lines, std::size_t cursor_line,
                              std::size_t cursor_column, std::size_t width);

void render_text_field(tui::Frame& frame, const TextFieldView& view, const theme::Theme& theme);

}  // namespace ovix::ui
