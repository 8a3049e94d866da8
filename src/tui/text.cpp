#include "tui/text.hpp"

#include <unictype.h>
#include <unigbrk.h>
#include <unistr.h>
#include <uniwidth.h>

namespace ovix::tui {

namespace {

constexpr std::string_view kSpace = " ";

bool is_control(ucs4_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_regional_indicator(ucs4_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// A code point that can only extend the cluster before it. A cluster starting with one has no base
// (it follows the start of the text or a control); a terminal that joins clusters would attach it
// to whatever cell stands to its left, so it takes no cell, like a lone combining mark.
bool is_extender(ucs4_t c) {
  const int p = uc_graphemeclusterbreak_property(c);
  return p == GBP_EXTEND || p == GBP_ZWJ || p == GBP_SPACINGMARK;
}

// Width of a cluster of valid, non-control code points. The base (the first code point after any
// prepended ones) decides, except that a pair of regional indicators (a flag) and an emoji asking
// for emoji presentation (U+FE0F) take two cells.
uint8_t cluster_width(const ucs4_t* cps, std::size_t n) {
  if (is_extender(cps[0])) return 0;
  while (n > 1 && uc_graphemeclusterbreak_property(cps[0]) == GBP_PREPEND) {
    ++cps;
    --n;
  }
  const ucs4_t base = cps[0];
  int w = uc_width(base, "UTF-8");
  if (w < 0) w = 1;
  if (w > 2) w = 2;
  if (is_regional_indicator(base)) return (n >= 2 && is_regional_indicator(cps[1])) ? 2 : static_cast<uint8_t>(w);
  if (w == 1 && uc_is_property_emoji(base)) {
    for (std::size_t k = 1; k < n; ++k) {
      if (cps[k] == 0xFE0F) return 2;
    }
  }
  return static_cast<uint8_t>(w);
}

Grapheme single_byte(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b == '\t') return Grapheme{i, 1, kSpace, 1};
  if (b < 0x20 || b == 0x7F) return Grapheme{i, 1, kReplacement, 1};
  return Grapheme{i, 1, text.substr(i, 1), 1};
}

// Scratch space of the general path; kept per thread so measuring does not allocate per call.
struct Scratch {
  std::vector<ucs4_t> cps;
  std::vector<std::size_t> offsets;
  std::vector<char> invalid;
  std::vector<char> breaks;
};

// Clusters of text[begin, end) by the full rules. The range starts and ends at positions where a
// cluster boundary is certain, so segmenting it alone gives the same clusters as in context.
template <class F>
void segment_general(std::string_view text, std::size_t begin, std::size_t end, F& emit) {
  thread_local Scratch s;
  s.cps.clear();
  s.offsets.clear();
  s.invalid.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (std::size_t i = begin; i < end;) {
    ucs4_t c = 0;
    int len = u8_mbtouc(&c, bytes + i, end - i);
    if (len <= 0) len = 1;
    bool bad = c == 0xFFFD && !(len == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] == 0xBD);
    s.cps.push_back(c);
    s.offsets.push_back(i);
    s.invalid.push_back(bad ? 1 : 0);
    i += static_cast<std::size_t>(len);
  }
  const std::size_t n = s.cps.size();
  s.breaks.assign(n, 0);
  u32_grapheme_breaks(s.cps.data(), n, s.breaks.data());
  std::size_t first = 0;
  while (first < n) {
    std::size_t last = first + 1;
    while (last < n && s.breaks[last] == 0) ++last;
    const std::size_t from = s.offsets[first];
    const std::size_t to = last < n ? s.offsets[last] : end;
    bool replace = false;
    for (std::size_t k = first; k < last; ++k) {
      if (s.invalid[k] != 0 || is_control(s.cps[k])) replace = true;
    }
    Grapheme g{from, to - from, text.substr(from, to - from), 0};
    if (last - first == 1 && s.cps[first] == '\t') {
      g.symbol = kSpace;
      g.width = 1;
    } else if (replace) {
      g.symbol = kReplacement;
      g.width = 1;
    } else {
      g.width = cluster_width(s.cps.data() + first, last - first);
    }
    emit(g);
    first = last;
  }
}

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Calls emit(const Grapheme&) for every cluster of `text`. Runs of ASCII take a fast path: a
// boundary is certain between two ASCII bytes other than CR LF, so such a byte is a cluster alone.
template <class F>
void for_each_grapheme(std::string_view text, F&& emit) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const bool next_ascii = i + 1 == n || is_ascii(text[i + 1]);
    if (is_ascii(text[i]) && next_ascii && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      emit(single_byte(text, i));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < n && !(is_ascii(text[j - 1]) && is_ascii(text[j]) && !(text[j - 1] == '\r' && text[j] == '\n'))) ++j;
    segment_general(text, i, j, emit);
    i = j;
  }
}

}  // namespace

void append_graphemes(std::string_view text, std::vector<Grapheme>& out) {
  for_each_grapheme(text, [&](const Grapheme& g) { out.push_back(g); });
}

std::vector<Grapheme> graphemes(std::string_view text) {
  std::vector<Grapheme> out;
  out.reserve(text.size());
  append_graphemes(text, out);
  return out;
}

std::size_t display_width(std::string_view text) {
  std::size_t total = 0;
  for_each_grapheme(text, [&](const Grapheme& g) { total += g.width; });
  return total;
}

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_grapheme(text, [&](const Grapheme& g) { out.append(g.symbol); });
  return out;
}

std::string_view truncate_to_width(std::string_view text, std::size_t max_width) {
  std::size_t used = 0;
  std::size_t end = 0;
  bool full = false;
  for_each_grapheme(text, [&](const Grapheme& g) {
    if (full) return;
    if (used + g.width > max_width) {
      full = true;
      return;
    }
    used += g.width;
    end = g.offset + g.length;
  });
  return text.substr(0, end);
}

}  // namespace ovix::tui
