#include "tui/one_line.hpp"

#include <algorithm>
#include <vector>

#include "platform/utf8.hpp"
#include "tui/text.hpp"

namespace ovix::tui {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kEllipsis = "\u2026";

std::string_view trim_left(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

std::string_view trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// The longest suffix of `text` made of whole clusters at most `max_width` columns wide.
std::string_view last_columns(std::string_view text, std::size_t max_width) {
  const std::vector<Grapheme> clusters = graphemes(text);
  std::size_t used = 0;
  std::size_t begin = text.size();
  for (auto it = clusters.rbegin(); it != clusters.rend(); ++it) {
    if (used + it->width > max_width) break;
    used += it->width;
    begin = it->offset;
  }
  return text.substr(begin);
}

// `text` cut to `width` columns by taking out its middle; `width` is at least 1. The start keeps
// one `head_share_divisor`th of the columns left beside the mark, the end the rest.
std::string elide_middle(std::string_view text, std::size_t width, std::size_t head_share_divisor) {
  const std::size_t kept = width - 1;
  std::string out(truncate_to_width(text, kept / head_share_divisor));
  out += kEllipsis;
  out += last_columns(text, kept - display_width(out) + 1);
  return out;
}

}  // namespace

std::string one_line(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t separator = platform::unicode_line_break_length(text, i);
    if (text[i] != '\n' && text[i] != '\r' && separator == 0) continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (separator > 0) i += separator - 1;
    start = i + 1;
  }
  lines.push_back(text.substr(start));

  std::string out;
  out.reserve(text.size());
  bool any = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (i > 0) line = trim_left(line);
    if (i + 1 < lines.size()) line = trim_right(line);
    if (line.empty() && lines.size() > 1) continue;
    if (any) out += kLineBreakMark;
    any = true;
    for (const char c : line) out += c == '\t' ? ' ' : c;
  }
  return out;
}

std::string fit_line(std::span<const TextPart> parts, std::size_t width) {
  std::vector<std::string> whole;
  whole.reserve(parts.size());
  std::size_t total = 0;
  for (const auto& part : parts) {
    whole.push_back(one_line(part.text));
    total += display_width(whole.back());
  }
  std::vector<std::string> texts = whole;
  // One step: every part of kind `fit` gives up columns, down to `floor`, until the line fits.
  const auto shorten = [&](Fit fit, std::size_t floor) {
    for (std::size_t i = 0; i < parts.size() && total > width; ++i) {
      const std::size_t own = display_width(texts[i]);
      if (parts[i].fit != fit || own <= floor) continue;
      const std::size_t target = std::max(floor, own - std::min(own, total - width));
      // A path shows its two ends alike; a message keeps more of its end, where it says why.
      texts[i] = elide_middle(whole[i], target, fit == Fit::Path ? 2 : 3);
      total = total - own + display_width(texts[i]);
    }
  };
  shorten(Fit::Path, kPathFloor);
  shorten(Fit::Middle, 1);
  shorten(Fit::Path, 1);
  std::string out;
  for (const auto& text : texts) out += text;
  return out;
}

std::string join_parts(std::span<const TextPart> parts) {
  std::string out;
  for (const auto& part : parts) out += part.text;
  return out;
}

}  // namespace ovix::tui
