#pragma once

// Multi-line text for places that have one row: Git's error text in a dialog's message line, a
// configuration error in the status row. Line breaks become a visible separator instead of
// replacement characters, and a message too wide for its row shortens its paths first, so the
// reason that follows them stays in view.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ovix::tui {

// Shown where a line break was.
inline constexpr std::string_view kLineBreakMark = " \u23CE ";

// `text` on one line: each line break (CR LF, LF, CR, U+2028 or U+2029) with the blanks around it becomes
// kLineBreakMark, blank lines and breaks at either end are dropped, and a tab becomes a space.
std::string one_line(std::string_view text);

// How a piece of a message may give up columns when the message is too wide for its row.
enum class Fit : std::uint8_t {
  Keep,    // never shortened
  Path,    // loses its middle first, down to kPathFloor columns, then to the mark alone
  Middle,  // a message whose end says why: loses its middle, its end kept longer than its start
};

// What a path keeps before a message is shortened: enough to tell its start and its file name.
inline constexpr std::size_t kPathFloor = 24;

struct TextPart {
  std::string text;
  Fit fit = Fit::Keep;
};

// The parts on one line (each through one_line). When that is wider than `width` columns, they
// give up their middle columns for "…" in this order, the first part first at each step: the
// paths down to kPathFloor, the messages down to the mark, the paths down to the mark; whatever
// still does not fit is left to the row's clipping.
std::string fit_line(std::span<const TextPart> parts, std::size_t width);

// The parts joined as they are, for places without a width.
std::string join_parts(std::span<const TextPart> parts);

}  // namespace ovix::tui
