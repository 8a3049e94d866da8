#pragma once

// The terminal object: draws a frame into a cell buffer through a callback and writes only the
// cells that differ from the previous frame, in one write through its backend. Cursor moves are
// written only where the next changed cell is not where the cursor already stands, SGR only when
// the look changes; a size change or an explicit clear repaints the whole screen.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tui/backend.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace ovix::tui {

// The largest frame drawn, in cells each way: a bigger terminal shows the frame in its top-left
// corner. The frame buffers grow with the area, so an absurd reported size (65535 x 65535) must
// not become one.
inline constexpr uint16_t kMaxFrameSide = 1000;

// `size` with each side cut to kMaxFrameSide.
constexpr Size bounded_frame_size(Size size) {
  return Size{std::min(size.width, kMaxFrameSide), std::min(size.height, kMaxFrameSide)};
}

struct Position {
  uint16_t x = 0;
  uint16_t y = 0;
  friend constexpr bool operator==(const Position&, const Position&) = default;
};

// What a draw callback draws into: the frame's buffer and its cursor slot.
class Frame {
 public:
  explicit Frame(Buffer& buffer) : buffer_(buffer) {}

  Rect area() const { return buffer_.area(); }
  Buffer& buffer() { return buffer_; }

  // Shows the terminal cursor at (x, y) after this frame; a frame that does not set it (or sets
  // it outside the area) hides the cursor.
  void set_cursor(uint16_t x, uint16_t y) { cursor_ = Position{x, y}; }
  std::optional<Position> cursor() const { return cursor_; }

 private:
  Buffer& buffer_;
  std::optional<Position> cursor_;
};

class Terminal {
 public:
  explicit Terminal(std::unique_ptr<Backend> backend);

  Backend& backend() { return *backend_; }
  // The size frames are drawn at: the backend's, bounded.
  std::expected<Size, platform::IoError> size();

  // Takes the size (a change repaints everything), draws a frame with `render` and
  // writes the difference. After a failed write the next frame repaints everything.
  std::expected<void, platform::IoError> draw(const std::function<void(Frame&)>& render);

  // Erases the screen now and forgets the previous frame, so the next frame repaints the whole
  // screen; cursor position and visibility are taken as unknown (for use after someone else wrote
  // to the terminal). A failed write is returned; the next frame repaints all the same.
  std::expected<void, platform::IoError> clear();

  // The cells of the last frame drawn.
  const Buffer& last_frame() const { return previous_; }

 private:
  // The next frame repaints the whole screen, taking nothing of the terminal's state as known.
  void invalidate();
  void append_cells();
  void append_cursor(const std::optional<Position>& cursor);

  std::unique_ptr<Backend> backend_;
  Buffer current_;
  Buffer previous_;
  bool repaint_ = true;
  std::optional<Position> cursor_at_;     // where the terminal's cursor stands, when known
  std::optional<bool> cursor_visible_;    // unknown until the first frame
  std::string out_;
};

}  // namespace ovix::tui
