#pragma once

// The two measures the Preview scrolls by: the widest row, and how many screen lines a row takes
// when wrapped. The row drawing uses the same grapheme widths, so what is scrolled and what is
// drawn agree.

#include <cstdint>

#include "diff/presentation.hpp"

namespace ovix::diff::render {

// Columns of the line-number gutter: 2 × the digits of the largest line number (at least one)
// + 4.
std::uint16_t gutter_width(std::uint32_t largest_line_number);

// The widest row in columns as drawn (tabs expanded), gutter included; 0 without rows.
std::uint16_t content_width(const DiffPresentation& presentation);

// Screen lines the row's text takes wrapped at `width` columns (the gutter excluded); at least
// 1, and 1 for width 0.
std::uint64_t wrapped_line_count(const DiffRow& row, std::uint16_t width);

}  // namespace ovix::diff::render
