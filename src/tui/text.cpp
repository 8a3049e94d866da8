#include "tui/text.hpp"

#include <fmt/format.h>
#include <unictype.h>
#include <unigbrk.h>
#include <unistr.h>
#include <uniwidth.h>

#include <array>
#include <bitset>
#include <memory>
#include <mutex>

namespace ovix::tui {

namespace {

constexpr std::string_view kSpace = " ";

bool is_control(ucs4_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool is_regional_indicator(ucs4_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// A code point that can only extend the cluster before it. A cluster starting with one has no base
// (it follows the start of the text, a control or an escape); a terminal would attach it to
// whatever cell stands to its left, so it is drawn as its escape.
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

// Whether `c`, at index `k` of the cluster cps[0, n), could be drawn by a terminal at another
// width than the one measured here, or not at all, and so must be shown as its escape: line and
// paragraph separators, unassigned code points, format characters and the other default-ignorable
// ones (zero-width spaces and joiners, direction marks and isolates, soft hyphen, word joiner,
// fillers). Kept are only the ones that are part of a drawn emoji: a joiner between pictographs, a
// presentation selector after an emoji, tags after a flag; and a variation selector on a base that
// is not ASCII.
bool is_hidden(const ucs4_t* cps, std::size_t n, std::size_t k) {
  const ucs4_t c = cps[k];
  if (!is_hidden_code_point(c)) return false;
  if (k == 0) return true;
  const ucs4_t base = cps[0];
  // Unassigned code points reserved for pictographs are escaped themselves, so nothing joins them.
  if (c == 0x200D) {
    return k + 1 == n || !uc_is_property_extended_pictographic(cps[k + 1]) || is_hidden_code_point(cps[k + 1]);
  }
  if (uc_is_property_variation_selector(c)) return base < 0x80 && !uc_is_property_emoji(base);
  if (c >= 0xE0020 && c <= 0xE007F) return !uc_is_property_extended_pictographic(base) || is_hidden_code_point(base);
  return true;
}

// The escape drawn for a hidden code point, "\u{200b}": one column per character. The texts are
// made a page of 256 code points at a time and kept for the life of the process, so a symbol can
// view them like the static ones.
std::string_view escape_symbol(ucs4_t c) {
  constexpr std::size_t kSlot = 10;  // "\u{10ffff}"
  struct Page {
    std::array<char, 256 * kSlot> text{};
    std::array<std::uint8_t, 256> size{};
  };
  static std::mutex mutex;
  // Never destroyed: a thread still drawing while the process ends finds its pages.
  static auto& pages = *new std::array<std::unique_ptr<Page>, 0x1100>();
  if (c > 0x10FFFF) c = 0xFFFD;
  const std::lock_guard lock(mutex);
  auto& page = pages[c >> 8];
  if (!page) {
    page = std::make_unique<Page>();
    for (std::size_t i = 0; i < 256; ++i) {
      const auto out = fmt::format_to_n(page->text.data() + i * kSlot, kSlot, "\\u{{{:x}}}", (c & ~0xFFu) | i);
      page->size[i] = static_cast<std::uint8_t>(out.size);
    }
  }
  return {page->text.data() + (c & 0xFF) * kSlot, page->size[c & 0xFF]};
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

// Emits the cluster cps[first, last) (ending at byte `end`), with every hidden code point in it as
// its escape. What stands between two escapes is drawn as a cluster of its own when it has a base
// and a width; a mark left without its base, or a piece that would take no column, is escaped too,
// code point by code point, so nothing in the text takes no cell and vanishes.
template <class F>
void emit_visible(std::string_view text, const ucs4_t* cps, const std::size_t* offsets, std::size_t first,
                  std::size_t last, std::size_t end, F& emit) {
  const auto byte_at = [&](std::size_t k) { return k < last ? offsets[k] : end; };
  const auto escape = [&](std::size_t k) {
    const std::string_view symbol = escape_symbol(cps[k]);
    emit(Grapheme{offsets[k], byte_at(k + 1) - offsets[k], symbol, static_cast<uint8_t>(symbol.size())});
  };
  const auto piece = [&](std::size_t from, std::size_t to) {
    while (from < to && is_extender(cps[from])) escape(from++);
    if (from == to) return;
    const uint8_t width = cluster_width(cps + from, to - from);
    if (width == 0) {
      while (from < to) escape(from++);
      return;
    }
    emit(Grapheme{offsets[from], byte_at(to) - offsets[from], text.substr(offsets[from], byte_at(to) - offsets[from]),
                  width});
  };
  std::size_t run = first;
  for (std::size_t k = first; k < last; ++k) {
    if (!is_hidden(cps + first, last - first, k - first)) continue;
    piece(run, k);
    escape(k);
    run = k + 1;
  }
  piece(run, last);
}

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
    if (last - first == 1 && s.cps[first] == '\t') {
      emit(Grapheme{from, to - from, kSpace, 1});
    } else if (replace) {
      emit(Grapheme{from, to - from, kReplacement, 1});
    } else {
      emit_visible(text, s.cps.data(), s.offsets.data(), first, last, to, emit);
    }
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

bool is_hidden_code_point(char32_t c) {
  static const uc_general_category_t hidden = uc_general_category_or(
      uc_general_category_or(UC_CATEGORY_Zl, UC_CATEGORY_Zp),
      uc_general_category_or(UC_CATEGORY_Cn, uc_general_category_or(UC_CATEGORY_Cf, UC_CATEGORY_Cs)));
  const auto look_up = [](char32_t cp) {
    return uc_is_general_category(cp, hidden) || uc_is_property_default_ignorable_code_point(cp);
  };
  // Asked for every code point that is not ASCII: the first plane, where nearly all text is, from
  // a table made once.
  static const std::bitset<0x10000> first_plane = [&] {
    std::bitset<0x10000> bits;
    for (char32_t cp = 0; cp < 0x10000; ++cp) bits[cp] = look_up(cp);
    return bits;
  }();
  return c < 0x10000 ? first_plane[c] : look_up(c);
}

bool is_base_less(char32_t c) { return is_extender(c); }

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
