#pragma once

// A small terminal for checking what the toolkit's terminal writer sends: it replays exactly the
// sequences the writer uses (cursor position, cursor visibility, clear screen, SGR) with the
// behaviour of a real terminal (pending wrap at the last column, a half-overwritten wide cluster
// losing its other half) and records everything else as a fault, so tests can demand "the screen
// after the flush equals the buffer" and "nothing but our own sequences was written".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/buffer.hpp"
#include "tui/style.hpp"
#include "tui/terminal.hpp"

namespace ovix::test {

class VirtualScreen {
 public:
  struct Cell {
    std::string symbol = " ";  // empty on the right half of a wide cluster
    tui::Color fg;
    tui::Color bg;
    tui::Modifier modifier = tui::Modifier::None;
  };

  VirtualScreen(uint16_t width, uint16_t height);

  // Keeps what still fits, like a terminal window that was resized.
  void resize(uint16_t width, uint16_t height);
  void feed(std::string_view bytes);

  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }
  const Cell& at(uint16_t x, uint16_t y) const { return cells_[std::size_t{y} * width_ + x]; }
  // The symbols of row y (right halves of wide clusters left out).
  std::string row_text(uint16_t y) const;

  bool cursor_visible() const { return cursor_visible_; }
  tui::Position cursor() const { return tui::Position{cx_, cy_}; }
  // Whether any SGR colour parameter (30-49, 90-107) was ever received.
  bool saw_color_parameter() const { return saw_color_; }
  // Everything received that a terminal would have done something unexpected with.
  const std::vector<std::string>& faults() const { return faults_; }

  // Differences from `buf` (empty when the screen shows exactly the buffer). The style of a wide
  // cluster's right half is not compared: a terminal draws both halves in the left one's.
  std::string compare(const tui::Buffer& buf) const;

 private:
  void fault(std::string what) { faults_.push_back(std::move(what)); }
  void put_text(std::string_view text);
  void put_cluster(std::string_view symbol, uint8_t width);
  std::size_t escape(std::string_view bytes, std::size_t i);
  void sgr(std::string_view params);
  Cell& cell(uint16_t x, uint16_t y) { return cells_[std::size_t{y} * width_ + x]; }

  uint16_t width_;
  uint16_t height_;
  std::vector<Cell> cells_;
  uint16_t cx_ = 0;
  uint16_t cy_ = 0;
  bool pending_wrap_ = false;
  bool cursor_visible_ = true;
  bool saw_color_ = false;
  Cell pen_;
  std::vector<std::string> faults_;
};

// The rows of a buffer as text, each wide cluster once: a frame checked as captured text.
std::string buffer_row(const tui::Buffer& buf, uint16_t y);
std::vector<std::string> buffer_rows(const tui::Buffer& buf);

}  // namespace ovix::test
