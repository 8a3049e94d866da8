// Characters a terminal draws as nothing, or at a width of its own, through every policy that
// puts untrusted text on the screen: each is shown as an escape (or, for the line and paragraph
// separators, as the line break it is), never dropped, never written raw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/quoted_text.hpp"
#include "tui/buffer.hpp"
#include "tui/one_line.hpp"
#include "tui/text.hpp"
#include "ui/dialog_text.hpp"

namespace ovix::ui {
namespace {

struct Case {
  const char* name;
  std::string hidden;   // put between "a" and "b"
  std::string message;  // platform::quoted_text, quotes left out
  std::string cell;     // tui::sanitize: what the cells hold
};

// The dialogs escape all of them (everything outside printable ASCII); shown_bytes keeps them
// as the cells then show them.
const std::vector<Case> kCases = {
    {"zero width space", "\u200B", "a\\u{200b}b", "a\\u{200b}b"},
    {"zero width non-joiner", "\u200C", "a\\u{200c}b", "a\\u{200c}b"},
    {"zero width joiner", "\u200D", "a\\u{200d}b", "a\\u{200d}b"},
    {"left-to-right mark", "\u200E", "a\\u{200e}b", "a\\u{200e}b"},
    {"right-to-left mark", "\u200F", "a\\u{200f}b", "a\\u{200f}b"},
    {"left-to-right embedding", "\u202A", "a\\u{202a}b", "a\\u{202a}b"},
    {"right-to-left override", "\u202E", "a\\u{202e}b", "a\\u{202e}b"},
    {"left-to-right isolate", "\u2066", "a\\u{2066}b", "a\\u{2066}b"},
    {"pop directional isolate", "\u2069", "a\\u{2069}b", "a\\u{2069}b"},
    {"byte order mark", "\uFEFF", "a\\u{feff}b", "a\\u{feff}b"},
    {"line separator", "\u2028", "a\\u{2028}b", "a\\u{2028}b"},
    {"paragraph separator", "\u2029", "a\\u{2029}b", "a\\u{2029}b"},
    {"word joiner", "\u2060", "a\\u{2060}b", "a\\u{2060}b"},
    {"invisible plus", "\u2064", "a\\u{2064}b", "a\\u{2064}b"},
    {"mongolian vowel separator", "\u180E", "a\\u{180e}b", "a\\u{180e}b"},
    {"soft hyphen", "\u00AD", "a\\u{ad}b", "a\\u{ad}b"},
    {"combining grapheme joiner", "\u034F", "a\u034Fb", "a\\u{34f}b"},
    {"hangul filler", "\u3164", "a\u3164b", "a\\u{3164}b"},
    {"variation selector on a letter", "\uFE0F", "a\uFE0Fb", "a\\u{fe0f}b"},
    {"tag outside a flag", "\U000E0061", "a\\u{e0061}b", "a\\u{e0061}b"},
    {"unassigned", "\u0378", "a\\u{378}b", "a\\u{378}b"},
    {"noncharacter", "\uFFFF", "a\\u{ffff}b", "a\\u{ffff}b"},
    {"next line (C1)", "\u0085", "a\\u{85}b", "a\uFFFDb"},
    {"private use: an icon, drawn as one column", "\uE000", "a\uE000b", "a\uE000b"},
};

TEST(InvisibleText, EveryPolicyShowsTheCharacter) {
  for (const auto& c : kCases) {
    const std::string text = "a" + c.hidden + "b";
    EXPECT_EQ(platform::quoted_text(text), "\"" + c.message + "\"") << c.name;
    EXPECT_EQ(tui::sanitize(text), c.cell) << c.name;
    EXPECT_EQ(tui::display_width(text), tui::display_width(c.cell)) << c.name;
    EXPECT_EQ(platform::shown_bytes(text), text) << c.name;
    EXPECT_EQ(escape_dialog_text(text).find_first_not_of(
                  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos)
        << c.name;
    // Standing alone, at the start of a text, the character is shown all the same.
    EXPECT_EQ(tui::sanitize(c.hidden + "b"), c.cell.substr(1)) << c.name;
  }
}

TEST(InvisibleText, SeparatorsBreakTheLineAndOthersStayOnIt) {
  const std::string mark(tui::kLineBreakMark);
  EXPECT_EQ(tui::one_line("hook: \u2028 refused\u2029again"), "hook:" + mark + "refused" + mark + "again");
  EXPECT_EQ(tui::one_line("main\u200B"), "main\u200B");
  EXPECT_EQ(tui::sanitize(tui::one_line("main\u200B")), "main\\u{200b}");
}

TEST(InvisibleText, NamesThatDifferOnlyInOneOfThemNeverLookAlike) {
  const std::vector<std::string> names = {"main", "main\u200B", "main\u200D", "main\uFEFF", "main\u034F",
                                          "main\uFE0F", "\u202Emain", "\u2066main\u2069"};
  // What the cells hold, as the terminal is sent it.
  const auto drawn = [](const std::string& name) {
    tui::Buffer buf(tui::Rect{0, 0, 30, 1});
    buf.set_string(0, 0, name, tui::Style{});
    std::string out;
    for (uint16_t x = 0; x < 30; ++x) out += buf.cell(x, 0)->symbol.view();
    return out;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(drawn(names[i]), drawn(names[j])) << i << " " << j;
  }
}

TEST(InvisibleText, EmojiAndMarksThatAreDrawnStayWhole) {
  const std::vector<std::string> drawn = {
      "\U0001F468\u200D\U0001F469\u200D\U0001F467",                          // a family: joiners between pictographs
      "\u2764\uFE0F",                                                         // emoji presentation
      "1\uFE0F\u20E3",                                                        // keycap
      "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",  // a flag of tags
      "e\u0301",                                                              // a letter with its mark
      "\u845B\U000E0100",                                                     // an ideographic variant
      "\U0001F44D\U0001F3FD",                                                 // a skin tone on its base
  };
  for (const auto& text : drawn) {
    EXPECT_EQ(tui::sanitize(text), text);
    EXPECT_EQ(tui::graphemes(text).size(), 1u) << text;
  }
}

// A joiner or tag that would hold on to an unassigned pictograph is escaped with it: what the
// cells hold reads the same when drawn again, so no joiner stays to glue onto an escape.
TEST(InvisibleText, NothingJoinsAnEscapedPictograph) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\U0001F469\u200D\U0001F7F8", "\U0001F469\\u{200d}\\u{1f7f8}"},
      {"\U0001F7F8\U000E0067\U000E007F", "\\u{1f7f8}\\u{e0067}\\u{e007f}"},
  };
  for (const auto& [text, cells] : cases) {
    EXPECT_EQ(tui::sanitize(text), cells);
    EXPECT_EQ(tui::sanitize(cells), cells);
  }
}

TEST(InvisibleText, TheCellsHoldTheEscapeOneCharacterEachOrNothing) {
  tui::Buffer buf(tui::Rect{0, 0, 12, 1});
  EXPECT_EQ(buf.set_string(0, 0, "x\u202Ey", tui::Style{}), 10);
  std::string row;
  for (uint16_t x = 0; x < 12; ++x) row += "[" + std::string(buf.cell(x, 0)->symbol.view()) + "]";
  EXPECT_EQ(row, "[x][\\][u][{][2][0][2][e][}][y][ ][ ]");
  // Not enough room left: the escape is not begun.
  buf.reset();
  EXPECT_EQ(buf.set_string(5, 0, "x\u200Fy", tui::Style{}), 6);
  for (uint16_t x = 6; x < 12; ++x) EXPECT_EQ(buf.cell(x, 0)->symbol, " ") << x;
  // A caller that hands over a hidden character or a mark without its base as a symbol gets the
  // replacement character.
  buf.reset();
  const std::string_view bad[] = {"\u200B", "\u2028", "\u0301", "\u202E"};
  for (uint16_t x = 0; x < 4; ++x) buf.set_grapheme(x, 0, tui::Grapheme{0, bad[x].size(), bad[x], 1}, tui::Style{});
  for (uint16_t x = 0; x < 4; ++x) EXPECT_EQ(buf.cell(x, 0)->symbol, tui::kReplacement) << x;
}

}  // namespace
}  // namespace ovix::ui
