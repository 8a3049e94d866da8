/*
 * draw() has the callback fill current_, gathers in out_ what differs from previous_, and swaps
 * the two buffers after the write. cursor_at_ and cursor_visible_ carry what is believed about the
 * terminal from frame to frame, and invalidate() drops that belief. append_cells() must run before
 * append_cursor(), because printing cells moves the cursor.
 */
#include "tui/terminal.hpp"

#include "tui/ansi.hpp"
#include "tui/saturating.hpp"

namespace ovix::tui {

namespace {

ansi::Pen pen_of(const Cell& c) { return ansi::Pen{c.fg, c.bg, c.modifier}; }

}  // namespace

Terminal::Terminal(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

std::expected<Size, platform::IoError> Terminal::size() {
  auto size = backend_->size();
  if (!size) return size;
  return bounded_frame_size(*size);
}

void Terminal::invalidate() {
  repaint_ = true;
  cursor_at_.reset();
  cursor_visible_.reset();
}

std::expected<void, platform::IoError> Terminal::clear() {
  invalidate();
  out_.assign(ansi::kReset);
  out_ += ansi::kClearScreen;
  return backend_->write(out_);
}

std::expected<void, platform::IoError> Terminal::draw(const std::function<void(Frame&)>& render) {
  auto size = this->size();
  if (!size) return std::unexpected(size.error());
  const Rect area{0, 0, size->width, size->height};
  if (area != current_.area() || area != previous_.area()) {
    current_.resize(area);
    previous_.resize(area);
    repaint_ = true;
  }
  current_.reset();
  Frame frame(current_);
  render(frame);

  out_.clear();
  if (repaint_) {
    // The screen is cleared in the default look, so blank default cells need not be written.
    out_ += ansi::kReset;
    out_ += ansi::kClearScreen;
    previous_.reset();
    cursor_at_.reset();
  }
  append_cells();
  append_cursor(frame.cursor());

  if (!out_.empty()) {
    auto written = backend_->write(out_);
    if (!written) {
      // The cursor fields already describe output that may not have arrived, so they are dropped.
      // The swap still happens, which lets last_frame() return the frame just drawn.
      invalidate();
      std::swap(current_, previous_);
      return written;
    }
  }
  repaint_ = false;
  std::swap(current_, previous_);
  return {};
}

void Terminal::append_cells() {
  const Rect area = current_.area();
  const std::vector<Cell>& now = current_.cells();
  const std::vector<Cell>& before = previous_.cells();
  ansi::Pen pen{};  // every frame ends in the default look
  std::size_t i = 0;
  for (uint16_t y = area.y; y < area.bottom(); ++y) {
    for (uint16_t x = area.x; x < area.right(); ++x, ++i) {
      const Cell& c = now[i];
      // The right half of a wide cluster is written with its left half.
      if (c.is_continuation() || c == before[i]) continue;
      // An unknown position compares unequal to every cell, so a move is written then too.
      if (cursor_at_ != Position{x, y}) ansi::append_move(out_, x, y);
      const ansi::Pen next = pen_of(c);
      ansi::append_pen_change(out_, pen, next);
      pen = next;
      out_ += c.symbol;
      const bool wide = x + 1 < area.right() && now[i + 1].is_continuation();
      // In a 6-column area at x = 0, a wide cluster at column 2 leaves the cursor at 4; one at
      // column 4 gives 6, the right edge, so the position becomes unknown.
      const uint16_t after = sat_add(x, wide ? 2 : 1);
      // Past the last column the terminal holds a pending wrap; never rely on where it stands.
      cursor_at_ = after < area.right() ? std::optional<Position>(Position{after, y}) : std::nullopt;
    }
  }
  // The next call starts from a default pen, which holds only if this one leaves the terminal
  // there.
  ansi::append_pen_change(out_, pen, ansi::Pen{});
}

void Terminal::append_cursor(const std::optional<Position>& cursor) {
  const bool show = cursor.has_value() && current_.area().contains(cursor->x, cursor->y);
  if (show) {
    if (cursor_at_ != *cursor) ansi::append_move(out_, cursor->x, cursor->y);
    cursor_at_ = *cursor;
    // Unknown visibility differs from both true and false, so the first frame after invalidate()
    // writes the show or hide sequence either way.
    if (cursor_visible_ != true) out_ += ansi::kShowCursor;
    cursor_visible_ = true;
  } else if (cursor_visible_ != false) {
    out_ += ansi::kHideCursor;
    cursor_visible_ = false;
  }
}

}  // namespace ovix::tui
