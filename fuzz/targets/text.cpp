// Measuring and sanitising untrusted text (paths, commit messages, Git's error text).
//
// Checks: the clusters cover the text without gap or overlap; each is drawn as itself, one blank
// or U+FFFD, at most two columns wide, or as the escape of one hidden code point, as wide as the
// escape is long; the sanitised text is valid UTF-8 without control characters and sanitises to
// itself; truncation ends on a cluster boundary within the width and gives the whole text back at
// the whole width; for valid UTF-8 every boundary the library finds in the whole text at once is
// a boundary of the clusters (the reader segments runs of it separately, and cuts a hidden code
// point out of its cluster).

#include <algorithm>
#include <string_view>
#include <vector>

#include <unigbrk.h>

#include "platform/utf8.hpp"
#include "support/check.hpp"
#include "tui/text.hpp"

using namespace ovix::tui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = ovix::fuzz::as_text(data, size);
  const std::size_t limit = ovix::fuzz::take_byte(text) % 64;

  const std::vector<Grapheme> clusters = graphemes(text);
  std::size_t offset = 0;
  std::size_t width = 0;
  std::vector<std::size_t> boundaries{0};
  for (const Grapheme& g : clusters) {
    OVIX_FUZZ_CHECK(g.offset == offset && g.length > 0);
    const bool escape = g.symbol.starts_with("\\u{") && g.symbol.ends_with("}");
    OVIX_FUZZ_CHECK(escape ? g.width == g.symbol.size() : g.width <= 2);
    OVIX_FUZZ_CHECK(escape || g.symbol == text.substr(g.offset, g.length) || g.symbol == " " ||
                    g.symbol == kReplacement);
    OVIX_FUZZ_CHECK(g.symbol != " " || text.substr(g.offset, g.length) == " " || text.substr(g.offset, g.length) == "\t");
    offset += g.length;
    width += g.width;
    boundaries.push_back(offset);
  }
  OVIX_FUZZ_CHECK(offset == text.size());
  if (!text.empty() && ovix::platform::is_valid_utf8(text)) {
    std::vector<char> breaks(text.size());
    u8_grapheme_breaks(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), breaks.data());
    std::vector<std::size_t> whole{0};
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (breaks[i] != 0) whole.push_back(i);
    }
    whole.push_back(text.size());
    OVIX_FUZZ_CHECK(std::ranges::includes(boundaries, whole));
  }
  OVIX_FUZZ_CHECK(display_width(text) == width);

  const std::string clean = sanitize(text);
  OVIX_FUZZ_CHECK(ovix::platform::is_valid_utf8(clean));
  for (unsigned char c : clean) OVIX_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  // C1 controls are C2 80 to C2 9F.
  for (std::size_t at = clean.find('\xC2'); at != std::string::npos; at = clean.find('\xC2', at + 1)) {
    OVIX_FUZZ_CHECK(at + 1 < clean.size() && static_cast<unsigned char>(clean[at + 1]) >= 0xA0);
  }
  OVIX_FUZZ_CHECK(sanitize(clean) == clean);

  const std::string_view cut = truncate_to_width(text, limit);
  OVIX_FUZZ_CHECK(cut.data() == text.data());
  OVIX_FUZZ_CHECK(std::find(boundaries.begin(), boundaries.end(), cut.size()) != boundaries.end());
  OVIX_FUZZ_CHECK(display_width(cut) <= limit);
  OVIX_FUZZ_CHECK(truncate_to_width(text, width) == text);
  return 0;
}
