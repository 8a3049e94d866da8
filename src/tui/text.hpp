#pragma once

// Text services shared by everything that measures or draws: grapheme clusters (UAX #29), their
// display width, and the sanitising of untrusted text. Widths come from the library's own tables
// with the UTF-8 encoding named explicitly, so they never depend on the process locale.
//
// Untrusted text (paths, commit messages, Git's error text, diff contents) must never reach the
// terminal with its control characters. Every cluster is therefore drawn as its `symbol`:
// invalid UTF-8 becomes U+FFFD, a cluster holding a C0 or C1 control or DEL becomes one U+FFFD,
// and a lone tab becomes one space. Measuring uses the same symbols, so widths always match what
// the cell buffer stores.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovix::tui {

// The replacement character, as drawn for invalid or control text.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One extended grapheme cluster of a text.
struct Grapheme {
  std::size_t offset = 0;   // byte offset of the cluster in the text it was taken from
  std::size_t length = 0;   // its length in bytes
  std::string_view symbol;  // what is drawn: the cluster itself, " " or U+FFFD (see above)
  uint8_t width = 0;        // display columns of the symbol: 0, 1 or 2
};

// Appends the clusters of `text` to `out`, in order; zero-width clusters are included (with
// width 0). The symbols view `text` or static storage.
void append_graphemes(std::string_view text, std::vector<Grapheme>& out);
std::vector<Grapheme> graphemes(std::string_view text);

// Display columns of `text` as the cell buffer would draw it.
std::size_t display_width(std::string_view text);

// `text` with every cluster replaced by its symbol: valid UTF-8 without control characters.
std::string sanitize(std::string_view text);

// The longest prefix of `text` made of whole clusters whose display width is at most
// `max_width`.
std::string_view truncate_to_width(std::string_view text, std::size_t max_width);

}  // namespace ovix::tui
