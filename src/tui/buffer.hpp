#pragma once

// The cell buffer a frame is drawn into. Every cell holds one grapheme cluster (its sanitised
// symbol) with resolved colours and modifiers. A wide cluster occupies its cell and the one to its
// right, which is marked as its continuation (empty symbol); overwriting either half blanks the
// other, a wide cluster that does not fit is not drawn, and drawing outside the area is ignored.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tui/rect.hpp"
#include "tui/style.hpp"
#include "tui/text.hpp"

namespace ovix::tui {

// A cell's grapheme. Frames hold tens of thousands of cells, nearly all with a grapheme of a few
// bytes: up to kInline bytes are kept in the cell itself, so making, copying and comparing cells
// touches no heap; a longer cluster (an emoji sequence, a letter with many marks) gets its own copy.
class CellSymbol {
 public:
  static constexpr std::size_t kInline = 15;

  CellSymbol() noexcept { set_inline(" "); }
  explicit CellSymbol(std::string_view s) { assign_fresh(s); }
  CellSymbol(const CellSymbol& other) { assign_fresh(other.view()); }
  CellSymbol(CellSymbol&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline(" ");
  }
  CellSymbol& operator=(const CellSymbol& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  CellSymbol& operator=(CellSymbol&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_inline(" ");
    }
    return *this;
  }
  CellSymbol& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ~CellSymbol() { release(); }

  void assign(std::string_view s) {
    release();
    assign_fresh(s);
  }
  void clear() { assign(std::string_view()); }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return on_heap() ? heap_size() : static_cast<unsigned char>(bytes_[kInline]); }
  const char* data() const { return on_heap() ? heap_data() : bytes_; }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }

  friend bool operator==(const CellSymbol& a, const CellSymbol& b) { return a.view() == b.view(); }
  friend bool operator==(const CellSymbol& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const CellSymbol& s);

 private:
  // bytes_[kInline] is the inline length, or kOnHeap when bytes_ starts with a pointer to the
  // heap copy, followed by its length.
  static constexpr unsigned char kOnHeap = 0xFF;

  bool on_heap() const { return static_cast<unsigned char>(bytes_[kInline]) == kOnHeap; }
  char* heap_data() const {
    char* p = nullptr;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::uint32_t heap_size() const {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
    return n;
  }
  void set_inline(std::string_view s) {
    if (!s.empty()) std::memcpy(bytes_, s.data(), s.size());
    bytes_[kInline] = static_cast<char>(s.size());
  }
  // Takes `s` into a symbol that holds no heap copy.
  void assign_fresh(std::string_view s) {
    if (s.size() <= kInline) {
      set_inline(s);
      return;
    }
    char* p = new char[s.size()];
    std::memcpy(p, s.data(), s.size());
    const auto n = static_cast<std::uint32_t>(s.size());
    std::memcpy(bytes_, &p, sizeof p);
    std::memcpy(bytes_ + sizeof(char*), &n, sizeof n);
    bytes_[kInline] = static_cast<char>(kOnHeap);
  }
  void release() {
    if (on_heap()) delete[] heap_data();
  }

  char bytes_[kInline + 1]{};
};

struct Cell {
  CellSymbol symbol;  // empty: the right half of the wide cluster to the left
  Color fg;
  Color bg;
  Modifier modifier = Modifier::None;

  bool is_continuation() const { return symbol.empty(); }
  // Lays `s` over the cell: colours it sets win, its modifiers are added and removed.
  void patch(const Style& s);

  friend bool operator==(const Cell&, const Cell&) = default;
};

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(Rect area);

  Rect area() const { return area_; }
  // Changes the area; every cell becomes blank.
  void resize(Rect area);
  // Every cell blank with the terminal's default colours and no modifiers.
  void reset();

  // The cell at (x, y), or nullptr outside the area.
  const Cell* cell(uint16_t x, uint16_t y) const;
  // All cells, row by row from the top-left one.
  const std::vector<Cell>& cells() const { return cells_; }

  // Lays `s` over every cell of `r` inside the area.
  void set_style(Rect r, const Style& s);
  // Resets every cell of `r` inside the area to blank and unstyled (wide clusters cut by the
  // edge of `r` are blanked whole).
  void clear(Rect r);

  // Draws one cluster at (x, y) with `s` laid over the cell. Zero-width clusters and clusters that
  // do not fit are not drawn; an escape (see text.hpp) takes one cell per character, all or none.
  // Returns whether it was drawn.
  bool set_grapheme(uint16_t x, uint16_t y, const Grapheme& g, const Style& s);

  // Draws the clusters of `text` from (x, y) rightwards, within at most `max_width` columns and
  // the area; stops at the first cluster that does not fit. Returns the column after the last
  // cluster drawn (or `x`).
  uint16_t set_stringn(uint16_t x, uint16_t y, std::string_view text, std::size_t max_width, const Style& s);
  uint16_t set_string(uint16_t x, uint16_t y, std::string_view text, const Style& s) {
    return set_stringn(x, y, text, kMaxCell, s);
  }

 private:
  std::size_t index(uint16_t x, uint16_t y) const {
    return std::size_t{static_cast<uint16_t>(y - area_.y)} * area_.width + static_cast<uint16_t>(x - area_.x);
  }
  // Detaches the cell at (x, y) from a wide cluster it is half of, blanking the other half.
  void release(uint16_t x, uint16_t y);

  Rect area_;
  std::vector<Cell> cells_;
};

}  // namespace ovix::tui
