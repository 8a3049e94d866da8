#include "tui/paragraph.hpp"

#include <utility>

#include "tui/saturating.hpp"
#include "tui/text.hpp"

namespace ovix::tui {

namespace {

// One drawable cluster of a line with the style it is drawn in.
struct Piece {
  Grapheme grapheme;
  Style style;
};

struct RowRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t width = 0;
};

bool is_blank(const Piece& p) { return p.grapheme.symbol == " "; }

// The drawable clusters of `line`; zero-width clusters take no cell and are left out.
void collect_pieces(const Line& line, std::vector<Piece>& pieces) {
  thread_local std::vector<Grapheme> clusters;
  pieces.clear();
  for (const auto& span : line.spans) {
    const Style style = line.style.patch(span.style);
    clusters.clear();
    append_graphemes(span.text, clusters);
    for (const auto& g : clusters) {
      if (g.width > 0) pieces.push_back(Piece{g, style});
    }
  }
}

// Greedy word wrap of one line into rows of at most `width` columns (width > 0).
class Wrapper {
 public:
  Wrapper(const std::vector<Piece>& pieces, std::size_t width, std::vector<RowRange>& rows)
      : p_(pieces), width_(width), rows_(rows) {}

  void run(bool trim) {
    const std::size_t n = p_.size();
    std::size_t i = 0;
    if (trim) {
      while (i < n && is_blank(p_[i])) ++i;
    }
    row_ = RowRange{i, i, 0};
    std::size_t chunk_start = i;  // a line's own indentation travels with its first word
    std::size_t pending = 0;      // width of the blanks since the last word on the row
    while (i < n) {
      std::size_t j = i;
      std::size_t w = 0;
      const bool blank = is_blank(p_[i]);
      while (j < n && is_blank(p_[j]) == blank) w += p_[j++].grapheme.width;
      if (blank) {
        pending = w;
      } else if (row_.end == row_.begin) {
        place(chunk_start, j);
      } else if (row_.width + pending + w <= width_) {
        row_.end = j;
        row_.width += pending + w;
      } else {
        emit();
        row_ = RowRange{i, i, 0};
        place(i, j);
      }
      i = j;
    }
    // Trailing blanks (or a line of blanks) stay as far as they fit.
    std::size_t k = row_.end;
    while (k < n && row_.width + p_[k].grapheme.width <= width_) row_.width += p_[k++].grapheme.width;
    row_.end = k;
    emit();
  }

 private:
  // Adds p[from, to) to the row, breaking between clusters where the row is full.
  void place(std::size_t from, std::size_t to) {
    if (row_.end == row_.begin) row_ = RowRange{from, from, 0};
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t w = p_[k].grapheme.width;
      if (row_.end > row_.begin && row_.width + w > width_) {
        emit();
        row_ = RowRange{k, k, 0};
      }
      row_.end = k + 1;
      row_.width += w;
    }
  }

  void emit() { rows_.push_back(row_); }

  const std::vector<Piece>& p_;
  std::size_t width_;
  std::vector<RowRange>& rows_;
  RowRange row_;
};

// Draws p[row] on screen row y.
void draw_row(Buffer& buf, Rect area, uint16_t y, const std::vector<Piece>& p, const RowRange& row,
              Alignment alignment) {
  std::size_t x = 0;
  if (alignment == Alignment::Center && row.width < area.width) x = (area.width - row.width) / 2;
  for (std::size_t k = row.begin; k < row.end; ++k) {
    const std::size_t w = p[k].grapheme.width;
    if (x + w > area.width) break;
    buf.set_grapheme(clamp_u16(area.x + x), y, p[k].grapheme, p[k].style);
    x += w;
  }
}

// Draws a line on screen row y, cut at the right edge; `shift` columns of it are hidden on the
// left (a cluster cut by the left edge leaves its visible columns blank, so nothing shifts).
void draw_unwrapped(Buffer& buf, Rect area, uint16_t y, const Line& line, Alignment alignment, std::size_t shift) {
  thread_local std::vector<Grapheme> clusters;
  std::size_t col = 0;
  if (alignment == Alignment::Center) {
    const std::size_t width = line_width(line);
    if (width < area.width) col = (area.width - width) / 2;
  }
  for (const auto& span : line.spans) {
    const Style style = line.style.patch(span.style);
    clusters.clear();
    append_graphemes(span.text, clusters);
    for (const auto& g : clusters) {
      if (g.width == 0) continue;
      const std::size_t start = col;
      col += g.width;
      if (start < shift) continue;
      if (start - shift + g.width > area.width) return;
      buf.set_grapheme(clamp_u16(area.x + (start - shift)), y, g, style);
    }
  }
}

}  // namespace

void Paragraph::render(Rect area, Buffer& buf) const {
  area = area.intersection(buf.area());
  if (area.is_empty()) return;
  buf.set_style(area, style);

  if (!wrap) {
    uint16_t y = area.y;
    for (std::size_t i = scroll_y; i < lines.size() && y < area.bottom(); ++i, ++y) {
      draw_unwrapped(buf, area, y, lines[i], alignment, scroll_x);
    }
    return;
  }
  thread_local std::vector<Piece> pieces;
  thread_local std::vector<RowRange> rows;
  std::size_t skip = scroll_y;
  uint16_t y = area.y;
  for (const auto& line : lines) {
    if (y >= area.bottom()) break;
    collect_pieces(line, pieces);
    rows.clear();
    Wrapper(pieces, area.width, rows).run(wrap->trim);
    for (const auto& row : rows) {
      if (skip > 0) {
        --skip;
        continue;
      }
      if (y >= area.bottom()) break;
      draw_row(buf, area, y, pieces, row, alignment);
      ++y;
    }
  }
}

}  // namespace ovix::tui
