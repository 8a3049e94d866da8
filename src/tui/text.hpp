#pragma once

// Text services shared by everything that measures or draws: grapheme clusters (UAX #29), their
// display width, and the sanitising of untrusted text. Widths come from the library's own tables
// with the UTF-8 encoding named explicitly, so they never depend on the process locale.
//
// Untrusted text (paths, commit messages, Git's error text, diff contents) must never reach the
// terminal with its control characters, nor with a character the terminal could draw at another
// width than measured here, or not at all. Every cluster is therefore drawn as its `symbol`:
// invalid UTF-8 becomes U+FFFD, a cluster holding a C0 or C1 control or DEL becomes one U+FFFD,
// and a lone tab becomes one space. A hidden code point is drawn as its escape, "\u{200b}", one
// column per character: line and paragraph separators, unassigned code points, format
// characters and the other default-ignorable ones (zero-width spaces and joiners, direction marks,
// embeddings and isolates, soft hyphen, word joiner, byte order mark, fillers), except the joiners,
// selectors and tags that are part of a drawn emoji, and a variation selector on a base that is not
// ASCII; so is a mark left without its base and anything else that would take no column. Two
// names that differ only in such a character therefore never look alike. Measuring uses the same
// symbols, so widths always match what the cell buffer stores.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovix::tui {

// The replacement character, as drawn for invalid or control text.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One extended grapheme cluster of a text, or one hidden code point of it.
struct Grapheme {
  std::size_t offset = 0;   // byte offset of the cluster in the text it was taken from
  std::size_t length = 0;   // its length in bytes
  std::string_view symbol;  // what is drawn: the cluster itself, " ", U+FFFD or an escape (see above)
  uint8_t width = 0;        // display columns of the symbol: 1 or 2, or an escape's length (3 to 10)
};

// Appends the clusters of `text` to `out`, in order. A cluster holding a hidden code point comes
// as several pieces, the escapes apart, each piece whole: none takes zero columns. The symbols
// view `text` or static storage.
void append_graphemes(std::string_view text, std::vector<Grapheme>& out);
std::vector<Grapheme> graphemes(std::string_view text);

// Whether `c` is one of the hidden code points above, wherever it stands (some are kept inside an
// emoji cluster, never at its start).
bool is_hidden_code_point(char32_t c);
// Whether `c` can only extend the cluster before it: a cluster starting with it has no base.
bool is_base_less(char32_t c);

// Display columns of `text` as the cell buffer would draw it.
std::size_t display_width(std::string_view text);

// `text` with every cluster replaced by its symbol: valid UTF-8 without control characters.
std::string sanitize(std::string_view text);

// The longest prefix of `text` made of whole clusters whose display width is at most
// `max_width`.
std::string_view truncate_to_width(std::string_view text, std::size_t max_width);

}  // namespace ovix::tui
