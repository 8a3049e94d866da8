#include "tui/text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace ovix::tui {
namespace {

struct WidthCase {
  const char* text;
  std::size_t width;
};

// Box drawing, the status dot, private-use icons, CJK and emoji as the screens draw them.
const WidthCase kWidths[] = {
    {"abc", 3},
    {"日本", 4},
    {"e\u0301", 1},
    {"🚀", 2},
    {"🇩🇪", 2},
    {"🇩🇪🇫", 3},             // a flag, then a lone regional indicator
    {"❤\uFE0F", 2},           // text-default emoji asking for emoji presentation
    {"❤", 1},
    {"1\uFE0F\u20E3", 2},     // keycap
    {"a\uFE0F", 9},           // a selector on a letter is shown: "a" would look the same
    {"👨\u200D👩\u200D👧", 2},  // one family cluster
    {"╭─╮│●", 5},
    {"\uF111\U000F0193", 2},  // private-use icons
    {"\u200B", 8},            // zero width space, shown as \u{200b}
    {"\u0301", 7},            // a mark with no base, \u{301}
    {"\U0001F3FD", 9},        // an emoji modifier with no base
    {"\u0903", 7},            // a spacing mark with no base
    {"\t\U0001F3FD", 10},     // a control ends a cluster: the modifier after it has no base
    {"\u0600" "12", 9},        // a prepended format sign is escaped, the digits after it stay
    {"", 0},
    {"\t", 1},                // drawn as one blank
    {"a\x1b[31mb", 7},        // ESC becomes U+FFFD; "[31m" stays text
    {"\xff\xfe", 2},          // two invalid bytes, two replacements
    {"\r\n", 1},              // one cluster, one replacement
    {"한국어", 6},
};

std::vector<std::size_t> widths_now() {
  std::vector<std::size_t> out;
  for (const auto& c : kWidths) out.push_back(display_width(c.text));
  return out;
}

TEST(DisplayWidth, MeasuresClustersAsDrawn) {
  for (const auto& c : kWidths) EXPECT_EQ(display_width(c.text), c.width) << c.text;
}

TEST(DisplayWidth, DoesNotDependOnTheLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  auto in_c = widths_now();
  // Any UTF-8 locale the machine has; the C locale alone already shows the main point.
  bool utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr || std::setlocale(LC_ALL, "en_US.UTF-8") != nullptr;
  auto in_utf8 = widths_now();
  std::setlocale(LC_ALL, saved.c_str());
  for (std::size_t i = 0; i < in_c.size(); ++i) EXPECT_EQ(in_c[i], kWidths[i].width) << kWidths[i].text;
  if (utf8) {
    EXPECT_EQ(in_c, in_utf8);
  }
}

TEST(Graphemes, SplitsAtClusterBoundariesWithOffsets) {
  const std::string text = "ae\u0301日🇩🇪x";
  auto gs = graphemes(text);
  ASSERT_EQ(gs.size(), 5u);
  std::vector<std::string> symbols;
  for (const auto& g : gs) symbols.emplace_back(g.symbol);
  EXPECT_EQ(symbols, (std::vector<std::string>{"a", "e\u0301", "日", "🇩🇪", "x"}));
  EXPECT_EQ(gs[1].offset, 1u);
  EXPECT_EQ(gs[1].length, 3u);
  EXPECT_EQ(gs[2].offset, 4u);
  EXPECT_EQ(gs[3].width, 2);
  EXPECT_EQ(gs[4].offset + gs[4].length, text.size());
}

TEST(Sanitize, NeverLetsControlsOrInvalidBytesThrough) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\x1b]0;x\x07" "b", "a\uFFFD]0;x\uFFFDb"},
      {"tab\there", "tab here"},
      {"del\x7f", "del\uFFFD"},
      {"c1 \xc2\x9b" "31m", "c1 \uFFFD31m"},       // U+009B, the one-byte CSI
      {"bad \x9b" "31m", "bad \uFFFD31m"},          // a lone continuation byte
      {"cut \xe6\x97", "cut \uFFFD"},               // truncated sequence
      {"surrogate \xed\xa0\x80", "surrogate \uFFFD"},
      {"crlf\r\nend", "crlf\uFFFDend"},
      {"x\x1b\u0301y", "x\uFFFD\\u{301}y"},         // a mark after a control has no base
      {"kept \uFFFD é 日", "kept \uFFFD é 日"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize(c.in), c.out) << c.in;
}

TEST(TruncateToWidth, CutsOnlyBetweenWholeClusters) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"abcdef", 3, "abc"}, {"日本語", 3, "日"}, {"日本語", 4, "日本"}, {"e\u0301e\u0301", 1, "e\u0301"},
      {"🇩🇪🇫🇷", 3, "🇩🇪"}, {"abc", 0, ""},         {"abc", 10, "abc"},  {"", 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_to_width(c.in, c.max), c.out) << c.in << " " << c.max;
}

}  // namespace
}  // namespace ovix::tui
